// The link's socket and framing. Every frame is LinkNumber(L) and L payload bytes, sent with
// one send and acknowledged by the receiver with LinkNumber(L) alone. Every received number
// and length is checked against its range before anything is stored, so that a peer can end
// the link but never write outside a buffer.
#include "debuglink/link_framing.h"

#include <cstdio>
#include <cstring>

#include "engine/values/debugger_hooks.h"
#include "host/client_address.h"
#include "host/configuration.h"
#include "platform/clock.h"
#include "platform/sockets.h"

int debug_socket = NO_SOCKET;

namespace {

constexpr int CONNECT_WAIT_MS = 200;
constexpr int SEND_ATTEMPTS = 50;
constexpr int RECEIVE_ROUNDS = 2400;
constexpr int RETRY_SLEEP_MS = 50;

bool is_loopback(uint32_t address) { return (address >> 24) == 127; }

// With a CLIENT line only the listed clients get the link; without one only the loopback
// address does, so that no configuration left at its default links a remote machine.
bool client_may_link(uint32_t address)
{
    if (!configuration.client_list_given)
        return is_loopback(address);
    for (uint32_t allowed : configuration.client_allow_list)
        if (allowed == address)
            return true;
    return false;
}

void clear_port() { std::memset(configuration.debug_port, 0, 4); }

// Receives exactly n bytes into out.
void receive_exactly(char* out, size_t n, int timeout_ms)
{
    if (debug_socket == NO_SOCKET)
        throw LinkFailure{};
    size_t got = 0;
    for (int round = 0; got < n; round++) {
        if (round >= RECEIVE_ROUNDS)
            debug_abort_link();
        int ready = poll_socket(debug_socket, false, timeout_ms);
        if (ready < 0)
            debug_abort_link();
        if (ready == 0) {
            sleep_milliseconds(RETRY_SLEEP_MS);
            continue;
        }
        long r = receive_on_socket(debug_socket, out + got, n - got);
        if (r <= 0)
            debug_abort_link();
        got += static_cast<size_t>(r);
    }
}

// One whole send of bytes, after the socket has become writable.
void send_whole(const std::string& bytes)
{
    if (debug_socket == NO_SOCKET)
        throw LinkFailure{};
    for (int attempt = 0;; attempt++) {
        if (attempt >= SEND_ATTEMPTS)
            debug_abort_link();
        int ready = poll_socket(debug_socket, true, LINK_POLL_MS);
        if (ready < 0)
            debug_abort_link();
        if (ready == 1)
            break;
        sleep_milliseconds(RETRY_SLEEP_MS);
    }
    long sent = send_on_socket(debug_socket, bytes.data(), bytes.size());
    if (sent != static_cast<long>(bytes.size()))
        debug_abort_link();
}

// One received LinkNumber: 'A' + d, then d decimal digits, 1 <= d <= 23 (a count of 0 would
// carry no number at all).
uint64_t read_link_number(int timeout_ms)
{
    char head;
    receive_exactly(&head, 1, timeout_ms);
    int digits = head - 'A';
    if (digits < 1 || digits > LINK_NUMBER_DIGITS)
        debug_abort_link();
    char text[LINK_NUMBER_DIGITS];
    receive_exactly(text, static_cast<size_t>(digits), timeout_ms);
    uint64_t n = 0;
    for (int i = 0; i < digits; i++) {
        if (text[i] < '0' || text[i] > '9')
            debug_abort_link();
        if (n > (UINT64_MAX - 9) / 10)
            debug_abort_link();  // more than any frame may carry
        n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return n;
}

}  // namespace

void open_debugger_link()
{
    if (debug_socket != NO_SOCKET || client_address.address == 0 || configuration.debug_port[0] == 0)
        return;
    if (!client_may_link(client_address.address))
        return;
    char host[32];
    std::snprintf(host, sizeof host, "%d.%d.%d.%d", client_address.octets[0], client_address.octets[1],
                  client_address.octets[2], client_address.octets[3]);
    int s = connect_stream_socket(host, configuration.debug_port, CONNECT_WAIT_MS);
    if (s == NO_SOCKET) {
        clear_port();
        return;
    }
    debug_socket = s;
    debugger_attached = true;
}

void close_debug_socket()
{
    if (debug_socket == NO_SOCKET)
        return;
    close_socket(debug_socket);
    debug_socket = NO_SOCKET;
    debugger_attached = false;
    debug_eval_mode = false;
}

void debug_abort_link()
{
    close_debug_socket();
    clear_port();
    throw LinkFailure{};
}

std::string link_number(uint64_t n)
{
    std::string digits = std::to_string(n);
    return static_cast<char>('A' + digits.size()) + digits;
}

void debug_send_payload(const std::string& payload)
{
    if (debug_socket == NO_SOCKET)
        throw LinkFailure{};
    send_whole(link_number(payload.size()) + payload);
    if (read_link_number(LINK_POLL_MS) != payload.size())
        debug_abort_link();
}

void send_payload_unasked(const std::string& payload)
{
    if (debug_socket == NO_SOCKET)
        return;
    try {
        debug_send_payload(payload);
    } catch (const LinkFailure&) {
        // the run goes on without a debugger
    }
}

std::string debug_receive_frame(int timeout_ms, uint64_t limit)
{
    uint64_t n = read_link_number(timeout_ms);
    if (n > limit)
        debug_abort_link();
    std::string payload(static_cast<size_t>(n), '\0');
    receive_exactly(payload.data(), payload.size(), timeout_ms);
    int ready = poll_socket(debug_socket, true, LINK_POLL_MS);  // the acknowledgement
    if (ready == 0)
        sleep_milliseconds(RETRY_SLEEP_MS);
    if (ready != 1)
        debug_abort_link();
    std::string ack = link_number(n);
    if (send_on_socket(debug_socket, ack.data(), ack.size()) != static_cast<long>(ack.size()))
        debug_abort_link();
    return payload;
}

void send_end_message()
{
    send_payload_unasked("X");
    close_debug_socket();
}
