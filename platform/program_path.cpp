// The executable's path on Linux: the target of /proc/self/exe.
#include "platform/program_path.h"

#include <unistd.h>

std::string executable_path()
{
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path))
        return std::string();
    return std::string(path, static_cast<size_t>(n));
}
