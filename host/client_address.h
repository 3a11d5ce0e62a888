// The client's IPv4 address: the dotted-address parser, the choice of the address text from
// the web server's variables, and the stored address with its four octets.
#pragma once
#include <cstdint>
#include <string>

struct ClientAddress {
    uint32_t address;   // a << 24 | b << 16 | c << 8 | d; 0 = unknown
    uint8_t octets[4];  // a, b, c, d
};
extern ClientAddress client_address;

// Reads the next dotted IPv4 address at *cursor. Skips bytes that are not digits; at the
// text's end gives *out = 0 with the cursor on the NUL and returns 0. Four numbers 0-255
// joined by '.' give *out, and the cursor moves past them and one byte more (not past the
// NUL); anything else returns -1 and changes neither.
int parse_ipv4_address(const char** cursor, uint32_t* out);

// The client's address text. X-Forwarded-For is chosen by whoever sends the request, so it
// counts only when REMOTE_ADDR is one of the trusted proxies (comma-separated list): then the
// client is the right-most forwarded address that is not itself a trusted proxy. Cut to 79
// bytes; "::1" becomes "127.0.0.1".
std::string choose_client_address_text(const char* remote_addr, const char* forwarded_for,
                                       const char* trusted_proxies);

// Stores the address of text, or leaves the client unknown when it does not parse or is 0.
void set_client_address(const std::string& text);
