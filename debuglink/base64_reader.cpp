// base64 decoding of delivered images, with the link's departures from RFC 4648: a byte
// outside the alphabet keeps its place in the grouping and contributes zero bits.
#include "debuglink/base64_reader.h"

namespace {

int sextet(uint8_t c)
{
    c &= 0x7F;
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::vector<uint8_t> base64_decode(const char* text, size_t length)
{
    std::vector<uint8_t> out;
    out.reserve(length / 4 * 3 + 3);
    uint32_t group = 0;
    int filled = 0;  // input bytes of the current group of four
    for (size_t i = 0; i < length && (text[i] & 0x7F) != '='; i++) {
        int v = sextet(static_cast<uint8_t>(text[i]));
        group = group << 6 | static_cast<uint32_t>(v < 0 ? 0 : v);
        filled++;
        if (filled == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    if (filled >= 2) {  // a last group of 2 or 3 characters carries 1 or 2 bytes
        group <<= 6 * (4 - filled);
        out.push_back(static_cast<uint8_t>(group >> 16));
        if (filled == 3)
            out.push_back(static_cast<uint8_t>(group >> 8));
    }
    return out;
}
