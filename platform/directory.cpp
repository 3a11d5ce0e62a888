// Directory listing over opendir/readdir and stat.
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/files.h"

// Reads a directory through its native path and appends each entry, in readdir's order, to what
// entries already holds; an empty path means the current directory.
bool list_directory(const char* path, std::vector<DirectoryEntry>* entries)
{
    std::string native = native_path(path);
    DIR* dir = opendir(native.empty() ? "." : native.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = native + (native.empty() || native.back() == '/' ? "" : "/") + name;
        struct stat status;
        // stat follows links, so a link to a directory counts as one; an entry it cannot reach is
        // left out.
        if (stat(full.c_str(), &status) != 0)
            continue;
        entries->push_back(DirectoryEntry{name, S_ISDIR(status.st_mode), static_cast<int64_t>(status.st_mtime),
                                          static_cast<uint64_t>(status.st_size)});
    }
    closedir(dir);
    return true;
}
