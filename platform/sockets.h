// TCP client sockets: a connect bounded in time, polls for readiness, and sends and receives
// that never raise a signal on a closed peer. Used by the debugger link only.
#pragma once
#include <cstddef>

constexpr int NO_SOCKET = -9;

// Connects to host:port (any address family, TCP). The connect is started non-blocking and
// counts as made only when the socket becomes writable within wait_ms and then reports no
// error. Returns the socket, switched back to blocking, or NO_SOCKET.
int connect_stream_socket(const char* host, const char* port, int wait_ms);
// 1 when the socket is ready (readable, or writable with for_write) within timeout_ms, 0
// when it is not, -1 on a poll error or a socket in error or hung up with nothing to read.
int poll_socket(int socket, bool for_write, int timeout_ms);
// One send of n bytes; the count sent, or -1. A closed peer gives -1, never SIGPIPE.
long send_on_socket(int socket, const void* bytes, size_t n);
// One receive of up to n bytes; the count (0 when the peer has closed), or -1.
long receive_on_socket(int socket, void* bytes, size_t n);
void close_socket(int socket);
