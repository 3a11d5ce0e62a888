// POSIX sockets and poll for the debugger link's one TCP connection.
#include "platform/sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Makes an outgoing TCP connection and then polls, sends and receives on it. The connect path puts
// the socket in non-blocking mode, starts the connect, restores blocking mode and lets poll do the
// waiting. Polls, sends and receives interrupted by a signal are repeated. No state is kept here:
// the caller holds the descriptor and closes it.
bool set_blocking(int socket, bool blocking)
{
    int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(socket, F_SETFL, flags) == 0;
}

// The connect of a non-blocking socket: made, or under way and then finished without error.
bool finish_connect(int socket, const addrinfo* address, int wait_ms)
{
    if (connect(socket, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS)
        return false;
    // Only the connect call must not block; one already under way goes on after the switch back.
    if (!set_blocking(socket, true))
        return false;
    pollfd record{socket, POLLOUT, 0};
    int ready;
    do
        ready = poll(&record, 1, wait_ms);
    while (ready < 0 && errno == EINTR);
    if (ready != 1 || (record.revents & POLLOUT) == 0)
        return false;
    // A failed connect can make the socket writable too, so SO_ERROR decides whether it was made.
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

int connect_stream_socket(const char* host, const char* port, int wait_ms)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, port, &hints, &found) != 0 || !found)
        return NO_SOCKET;
    int result = NO_SOCKET;
    int s = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (s >= 0) {
        if (set_blocking(s, false) && finish_connect(s, found, wait_ms))
            result = s;
        else
            close(s);
    }
    // Freed only now, because finish_connect still reads the address out of this list.
    freeaddrinfo(found);
    return result;
}

int poll_socket(int socket, bool for_write, int timeout_ms)
{
    pollfd record{socket, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
    int ready;
    do
        ready = poll(&record, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return -1;
    if (ready == 0)
        return 0;
    // Tested before errors, so bytes left by a peer that hung up can still be read.
    if (record.revents & (for_write ? POLLOUT : POLLIN))
        return 1;
    return -1;  // POLLERR, POLLHUP or POLLNVAL without the asked readiness
}

long send_on_socket(int socket, const void* bytes, size_t n)
{
    ssize_t sent;
    do
        sent = send(socket, bytes, n, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

long receive_on_socket(int socket, void* bytes, size_t n)
{
    ssize_t got;
    do
        got = recv(socket, bytes, n, 0);
    while (got < 0 && errno == EINTR);
    return got;
}

void close_socket(int socket)
{
    // NO_SOCKET is negative, so a connection that was never made can be passed here.
    if (socket >= 0)
        close(socket);
}
