// File calls over POSIX: the exclusive append-open is an advisory whole-file lock that every
// process of the system takes before it writes.
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string native_path(const char* path)
{
    std::string native(path);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

bool file_status_readable(const char* path)
{
    struct stat status;
    return ::stat(native_path(path).c_str(), &status) == 0;
}

int open_exclusive_append(const char* path)
{
    std::string native = native_path(path);
    int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void write_file_bytes(int fd, const char* data, size_t n)
{
    while (n > 0) {
        ssize_t written = ::write(fd, data, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        n -= static_cast<size_t>(written);
    }
}

void close_file(int fd) { ::close(fd); }
