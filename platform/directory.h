// Directory listing: the entries of one directory with their kind, last-write time and size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DirectoryEntry {
    std::string name;
    bool is_directory;
    int64_t write_seconds;  // last-write time, seconds since 1970 UTC
    uint64_t size;
};

// The entries of the directory at path ('\' separators allowed), "." and ".." left out.
// Returns false, with nothing listed, when the directory cannot be read.
bool list_directory(const char* path, std::vector<DirectoryEntry>* entries);
