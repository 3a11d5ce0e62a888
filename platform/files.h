// Files as the system uses them: paths given with '\' separators, and an append-open that
// no other process shares while it is held.
#pragma once
#include <cstddef>
#include <string>

// The path with every '\' turned into '/', for opening, listing and status calls.
std::string native_path(const char* path);

// Whether the file status of path can be read (the file exists and is reachable).
bool file_status_readable(const char* path);

// Opens path for appending, creating it when missing, held exclusively against every other
// process that opens it this way. Returns a descriptor, or -1 when it is held or cannot be opened.
int open_exclusive_append(const char* path);
// Writes all n bytes; failures are not reported (the journal does not look at them).
void write_file_bytes(int fd, const char* data, size_t n);
void close_file(int fd);
