// The character model of String text: a character is a run of bytes whose length is fixed by
// its first byte, the following bytes unchecked. Every walk here stops at the text's end, so
// a lead byte that claims more bytes than remain ends the character at the end of the text.
#pragma once
#include <cstdint>

// The byte length that a character's first byte claims.
inline int32_t utf8_char_length(uint8_t lead)
{
    if (lead < 0xC0)
        return 1;  // ASCII, and a stray continuation byte taken alone
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    if (lead < 0xFE)
        return 6;
    return 1;
}

// The byte length of the character at offset, cut at the end of the text.
inline int32_t utf8_char_length_at(const char* text, int32_t length, int32_t offset)
{
    int32_t n = utf8_char_length(static_cast<uint8_t>(text[offset]));
    return n < length - offset ? n : length - offset;
}

// The number of characters that start before length, stopping at a NUL byte.
inline int32_t count_utf8_chars(const char* text, int32_t length)
{
    int32_t count = 0;
    for (int32_t i = 0; i < length && text[i] != 0; i += utf8_char_length(static_cast<uint8_t>(text[i])))
        count++;
    return count;
}

// The byte offset after n characters from offset from, stopping early at a NUL byte and
// never beyond length.
inline int32_t skip_utf8_chars(const char* text, int32_t length, int32_t from, int32_t n)
{
    int32_t i = from;
    while (n > 0 && i < length && text[i] != 0) {
        i += utf8_char_length(static_cast<uint8_t>(text[i]));
        n--;
    }
    return i < length ? i : length;
}
