// Byte classes of source text, tested by explicit ASCII ranges: blanks, digits, letters and
// the bytes that continue an identifier.
#pragma once

inline bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool is_digit_byte(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter_byte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A letter or '_': the bytes that may begin an identifier.
inline bool is_identifier_start_byte(char c) { return is_letter_byte(c) || c == '_'; }
// IDENTIFIER_BYTES: 0-9, A-Z, a-z and '_'.
inline bool is_identifier_byte(char c) { return is_identifier_start_byte(c) || is_digit_byte(c); }
