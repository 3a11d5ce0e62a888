// Percent coding of byte texts: the list of escape offsets, the writer of "%XX" escapes and
// the decoders (by listed offsets, strict and lenient). The request and response fields and
// the URI functions code their texts with these.
#pragma once
#include <array>
#include <cstdint>

#include "engine/values/buffer_sizes.h"

// The bytes an encoder leaves as they are: digits, letters and the given punctuation.
constexpr std::array<bool, 256> make_unescaped_set(const char* punctuation)
{
    std::array<bool, 256> set{};
    for (int c = '0'; c <= '9'; c++)
        set[c] = true;
    for (int c = 'A'; c <= 'Z'; c++)
        set[c] = true;
    for (int c = 'a'; c <= 'z'; c++)
        set[c] = true;
    for (const char* p = punctuation; *p; p++)
        set[static_cast<uint8_t>(*p)] = true;
    return set;
}

// Byte offsets of percent escapes, kept in automatic storage up to 2048 entries and moved to
// the heap beyond that, growing by the given step. The encoders keep the escaped bytes beside
// the offsets. Freed when it goes out of scope.
constexpr int32_t ESCAPE_LIST_INLINE = buffer_size(2048, 4);
constexpr int32_t ESCAPE_GROWTH_DECODE = buffer_size(2048, 4);
constexpr int32_t ESCAPE_GROWTH_ENCODE = buffer_size(2058, 4);
struct EscapeList {
    int32_t count;
    int32_t capacity;
    int32_t growth;
    int32_t* positions;
    uint8_t* bytes;
    int32_t inline_positions[ESCAPE_LIST_INLINE];
    uint8_t inline_bytes[ESCAPE_LIST_INLINE];

    explicit EscapeList(int32_t growth_step);
    ~EscapeList();
    EscapeList(const EscapeList&) = delete;
    EscapeList& operator=(const EscapeList&) = delete;
};
// Appends one offset and its byte; raises 1400 when the heap refuses.
void escape_list_add(EscapeList& list, int32_t position, uint8_t byte);

// The upper-case hexadecimal digit of a nibble (0-15).
inline char encode_hex_digit(int nibble) { return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10); }

// Copies source to out from start on, writing each of the escape_count bytes at the listed
// positions as '%' and two upper-case hex digits. positions holds escape_count + 1 ascending
// offsets, the last one the source length. Returns the end position and writes a NUL there.
// The caller sizes out to start + length + 2 × escape_count + 1; a buffer that is smaller
// raises 1585 before anything is written past it.
int32_t write_percent_escapes(const char* source, int32_t escape_count, const int32_t* positions,
                              const uint8_t* bytes, char* out, int32_t start, int32_t capacity);

// Copies length bytes of source to out, decoding the escapes whose '%' offsets are listed
// (ascending). An escape decoding to NUL or to a byte of the NUL-terminated reserved set stays
// as its three characters. out may start at or before source. Returns the output length and
// writes a NUL after it. 1515 when a listed escape is not two hex digits inside the text.
int32_t decode_percent_escapes(const char* source, int32_t length, int32_t escape_count,
                               const int32_t* positions, char* out, const char* reserved);

// Strict decoding: every '%' with two bytes after it inside the text must start a hex escape
// (1510 otherwise); "%00" stays encoded; a '%' among the last two bytes and what follows it are
// kept as they are. out may start at or before text. Returns the output length, NUL after it.
int32_t decode_percent_text(const char* text, int32_t length, char* out);

// Lenient decoding of [start, end): a '%' followed inside the range by two hex digits is
// decoded (NUL included), any other '%' is kept. Writes at most capacity bytes, the NUL
// included; out may start at or before start. Returns the output length. Never fails.
int32_t decode_percent_lenient(const char* start, const char* end, char* out, int32_t capacity);
