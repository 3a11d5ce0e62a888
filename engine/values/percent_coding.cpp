// Percent coding: the escape offset list, the "%XX" writer and the decoders that the field
// codec and the URI functions share.
#include "engine/values/percent_coding.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/character_classes.h"
#include "engine/values/errors.h"

namespace {

// Strict coding works in two passes over a text: one records the offsets to convert, the other
// copies the plain runs between them and converts at each offset. decode_percent_text does the
// first pass for decoding, collecting offsets in an EscapeList and handing them to
// decode_percent_escapes, which other callers may also give a list of their own.
// write_percent_escapes is the opposite direction and needs one more entry, the source length, to
// end its last run. decode_percent_lenient converts while it scans, so it needs no list and has no
// error to raise.
[[noreturn]] void raise_encode_overflow() { raise_eval_error(ERR_ENCODE_BUFFER_FULL); }

}  // namespace

// Both pointers start on the inline arrays, so a short list needs no heap block; copying is
// deleted because a copied pointer would still name the first object's arrays.
EscapeList::EscapeList(int32_t growth_step)
    : count(0), capacity(ESCAPE_LIST_INLINE), growth(growth_step), positions(inline_positions),
      bytes(inline_bytes)
{
}

EscapeList::~EscapeList()
{
    // The two arrays move to the heap together, so testing one pointer tells where both are.
    if (positions != inline_positions) {
        std::free(positions);
        std::free(bytes);
    }
}

// Grows both arrays by the list's fixed step when they are full, then appends at the same index in
// each.
void escape_list_add(EscapeList& list, int32_t position, uint8_t byte)
{
    if (list.count == list.capacity) {
        int64_t capacity = static_cast<int64_t>(list.capacity) + list.growth;
        // The sum is taken in 64 bits, and this limit keeps the byte size of the four-byte
        // positions within an int32_t.
        if (capacity > INT32_MAX / 4)
            raise_no_memory();
        auto* positions = static_cast<int32_t*>(std::malloc(static_cast<size_t>(capacity) * 4));
        auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
        // Either block may be the one refused, and freeing null does nothing. The list has not
        // been touched yet, so its destructor still finds the old arrays.
        if (!positions || !bytes) {
            std::free(positions);
            std::free(bytes);
            raise_no_memory();
        }
        std::memcpy(positions, list.positions, static_cast<size_t>(list.count) * 4);
        std::memcpy(bytes, list.bytes, static_cast<size_t>(list.count));
        if (list.positions != list.inline_positions) {
            std::free(list.positions);
            std::free(list.bytes);
        }
        list.positions = positions;
        list.bytes = bytes;
        list.capacity = static_cast<int32_t>(capacity);
    }
    list.positions[list.count] = position;
    list.bytes[list.count] = byte;
    list.count++;
}

int32_t write_percent_escapes(const char* source, int32_t escape_count, const int32_t* positions,
                              const uint8_t* bytes, char* out, int32_t start, int32_t capacity)
{
    // Check the whole output against the buffer first, so nothing is written past it.
    int64_t needed = start;
    int32_t from = 0;
    // The loop runs one step past the escapes, because the last entry is the source length and
    // closes the final run. For "a b" the positions are {1, 3}: 1 + 3 for the space, then 1, gives
    // 5 for "a%20b".
    for (int32_t i = 0; i <= escape_count; i++) {
        // An offset below from is out of order or repeated, and would give memcpy a negative run.
        if (positions[i] < from)
            raise_encode_overflow();
        needed += positions[i] - from + (i < escape_count ? 3 : 0);
        from = positions[i] + 1;
    }
    // Equality fails too, since the NUL needs a byte: those 5 characters need a capacity of 6.
    if (start < 0 || needed >= capacity)
        raise_encode_overflow();

    int32_t at = start;
    from = 0;
    for (int32_t i = 0; i <= escape_count; i++) {
        int32_t run = positions[i] - from;
        std::memcpy(out + at, source + from, static_cast<size_t>(run));
        at += run;
        if (i == escape_count)
            break;
        out[at] = '%';
        out[at + 1] = encode_hex_digit(bytes[i] >> 4);
        out[at + 2] = encode_hex_digit(bytes[i] & 15);
        at += 3;
        from = positions[i] + 1;
    }
    out[at] = 0;
    return at;
}

// The output never gets longer than the input read so far, which is why decoding in place works;
// memmove is needed because the two ranges may then overlap.
int32_t decode_percent_escapes(const char* source, int32_t length, int32_t escape_count,
                               const int32_t* positions, char* out, const char* reserved)
{
    int32_t at = 0;
    int32_t from = 0;
    for (int32_t i = 0; i < escape_count; i++) {
        int32_t pos = positions[i];
        // An offset inside the previous escape, or one without two bytes after it, is refused
        // before its digits are read.
        if (pos < from || pos > length - 3)
            raise_eval_error(ERR_BAD_FIELD_ESCAPE);
        int high = decode_hex_digit(source[pos + 1]);
        int low = decode_hex_digit(source[pos + 2]);
        if (high < 0 || low < 0)
            raise_eval_error(ERR_BAD_FIELD_ESCAPE);
        std::memmove(out + at, source + from, static_cast<size_t>(pos - from));
        at += pos - from;
        char byte = static_cast<char>(high << 4 | low);
        // With "/" reserved, "%2F" gives 2 << 4 | 15 = 47, which is '/', so its three characters
        // are copied unchanged.
        if (byte == 0 || std::strchr(reserved, byte)) {
            std::memmove(out + at, source + pos, 3);
            at += 3;
        } else {
            out[at++] = byte;
        }
        from = pos + 3;
    }
    std::memmove(out + at, source + from, static_cast<size_t>(length - from));
    at += length - from;
    out[at] = 0;
    return at;
}

int32_t decode_percent_text(const char* text, int32_t length, char* out)
{
    EscapeList escapes(ESCAPE_GROWTH_DECODE);
    int32_t from = 0;
    while (from < length) {
        const void* found = std::memchr(text + from, '%', static_cast<size_t>(length - from));
        if (!found)
            break;
        auto pos = static_cast<int32_t>(static_cast<const char*>(found) - text);
        if (pos + 2 >= length)
            break;  // too near the end to be an escape: kept as it is
        int high = decode_hex_digit(text[pos + 1]);
        int low = decode_hex_digit(text[pos + 2]);
        if (high < 0 || low < 0)
            raise_eval_error(ERR_BAD_PERCENT_ESCAPE);
        // "%00" is left off the list and so travels as plain text. The byte is stored as 0 because
        // decoding reads the offsets alone.
        if (high != 0 || low != 0)
            escape_list_add(escapes, pos, 0);
        // Scanning resumes after the digits, so decoded output is not decoded again: "%2541"
        // becomes "%41".
        from = pos + 3;
    }
    if (escapes.count == 0) {
        std::memmove(out, text, static_cast<size_t>(length));
        out[length] = 0;
        return length;
    }
    return decode_percent_escapes(text, length, escapes.count, escapes.positions, out, "");
}

int32_t decode_percent_lenient(const char* start, const char* end, char* out, int32_t capacity)
{
    // Without room for a NUL, nothing at all is written.
    if (capacity < 1)
        return 0;
    int32_t limit = capacity - 1;  // room for the NUL
    int32_t at = 0;
    const char* p = start;
    while (p < end && at < limit) {
        const char* percent = static_cast<const char*>(std::memchr(p, '%', static_cast<size_t>(end - p)));
        const char* run_end = percent ? percent : end;
        int32_t run = static_cast<int32_t>(run_end - p);
        if (run > limit - at)
            run = limit - at;
        std::memmove(out + at, p, static_cast<size_t>(run));
        at += run;
        p += run;
        // A run cut short by the limit leaves p before the '%', and a full buffer has no byte left
        // for the decoded character.
        if (!percent || p != percent || at >= limit)
            break;
        // The distance check keeps both digit reads inside the range; the second digit is read
        // only if the first is valid.
        int high = end - percent > 2 ? decode_hex_digit(percent[1]) : -1;
        int low = high >= 0 ? decode_hex_digit(percent[2]) : -1;
        if (low >= 0) {
            out[at++] = static_cast<char>(high << 4 | low);
            p = percent + 3;
        } else {
            out[at++] = '%';
            // Only the '%' is passed over, so "%%41" gives "%A".
            p = percent + 1;
        }
    }
    out[at] = 0;
    return at;
}
