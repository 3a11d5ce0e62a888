// Character classes by explicit ASCII ranges, never the C library's locale: blanks, digits,
// hexadecimal digits, letters and the bytes that continue an identifier. The digit tests take
// a byte or a UTF-16 unit alike (a byte from 0x80 up is no digit).
#pragma once
#include <cstdint>

inline bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool is_ascii_digit(int32_t c) { return c >= '0' && c <= '9'; }
// The value of a hexadecimal digit of either case, -1 for anything else.
constexpr int decode_hex_digit(int32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
inline bool is_letter_byte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A letter or '_': the bytes that may begin an identifier.
inline bool is_identifier_start_byte(char c) { return is_letter_byte(c) || c == '_'; }
// IDENTIFIER_BYTES: 0-9, A-Z, a-z and '_'.
inline bool is_identifier_byte(char c) { return is_identifier_start_byte(c) || is_ascii_digit(c); }
