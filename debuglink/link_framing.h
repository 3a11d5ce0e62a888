// The debugger link: its one TCP connection back to the client's machine, the framing of every
// message in both directions (LinkNumber, LinkFrame, acknowledgements), time-outs, and the
// failure that closes the link.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sockets.h"

// What a link failure throws (debug_abort_link): caught where the failure lands, the module
// fetch, a stop, or the sender of a message outside a stop.
struct LinkFailure {};

constexpr int LINK_POLL_MS = 10000;        // every poll, except a stop waiting for its command
constexpr int STOP_POLL_MS = 7200000;      // a stop waiting for the debugger's next command
constexpr int LINK_NUMBER_DIGITS = 23;     // the most digits a received LinkNumber may have

extern int debug_socket;  // NO_SOCKET when there is no link

// Opens the link when the client may have it (the CLIENT list, or the loopback address when
// no CLIENT line was read) and DEBUG_PORT is not empty. A failed connect is silent and clears
// the port.
void open_debugger_link();
// Closes the link when it is open (no end message).
void close_debug_socket();
// Closes the link, clears the port and throws LinkFailure.
[[noreturn]] void debug_abort_link();

// "A" + d, then the d digits of n.
std::string link_number(uint64_t n);
// Sends one frame with this payload and checks its acknowledgement; a failure aborts.
void debug_send_payload(const std::string& payload);
// The same for a message outside a stop: a failure closes the link and is otherwise ignored.
void send_payload_unasked(const std::string& payload);
// Receives one frame of at most limit payload bytes (a longer one aborts the link) with
// timeout_ms polls, and acknowledges it.
std::string debug_receive_frame(int timeout_ms, uint64_t limit);
// The end message "X", then the link is closed.
void send_end_message();
