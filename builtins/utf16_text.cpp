// UTF-8 text to 16-bit units and back, for the regular-expression engine and charCodeAt.
#include "builtins/utf16_text.h"

#include "engine/values/errors.h"

// Both converters walk their input once, one character or unit per step, and write a 0 after what
// they produced. Decoding picks the sequence length from the first byte and the bytes left, masks
// the following bytes without checking them, and raises where one unit cannot hold the character.
// Encoding takes each unit alone, so a surrogate unit becomes three bytes. Nothing is kept between
// calls.
int32_t MultiToWide(const char* text, int32_t byte_length, uint16_t* units, int32_t maximum)
{
    if (byte_length <= 0) {
        // This entry exists even when maximum is 0; the second one only from maximum 1 up.
        units[0] = 0;
        if (maximum > 0)
            units[1] = 0;
        return 0;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t written = 0;
    int32_t i = 0;
    while (written < maximum && i < byte_length) {
        uint32_t b0 = bytes[i];
        if (b0 == 0)
            break;
        int32_t remaining = byte_length - i;
        uint32_t unit;
        int32_t used;
        if (b0 < 0x80) {
            unit = b0;
            used = 1;
        } else if (b0 >= 0xC0 && b0 <= 0xDF && remaining >= 2) {
            // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            unit = ((b0 & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
            used = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF && remaining >= 3) {
            unit = ((b0 & 0x0F) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3F);
            used = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF7 && remaining >= 4) {
            unit = ((b0 & 0x07) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) | ((bytes[i + 2] & 0x3Fu) << 6) |
                   (bytes[i + 3] & 0x3F);
            // The value decides, not the length: F0 90 80 80 gives 0x10000 and raises, F0 80 81 81
            // gives 0x41 and is stored.
            if (unit >= 0x10000)
                raise_eval_error(ERR_LONE_SURROGATE);
            used = 4;
        } else {
            unit = b0;  // no character begins here, or its bytes run past the end
            used = 1;
        }
        units[written++] = static_cast<uint16_t>(unit);
        i += used;
    }
    units[written] = 0;
    return written;
}

int32_t convert_utf16_to_utf8(const uint16_t* units, int32_t count, char* buffer, int32_t size)
{
    if (count <= 0)
        return 0;
    auto* out = reinterpret_cast<uint8_t*>(buffer);
    int32_t n = 0;
    // Room is tested only before a unit: with size 4 and n at 3, three more bytes bring n to 6,
    // and the closing 0 takes index 6, the last of size + 3.
    for (int32_t i = 0; i < count && n < size; i++) {
        uint32_t u = units[i];
        if (u == 0)
            break;
        if (u < 0x80) {
            out[n++] = static_cast<uint8_t>(u);
        } else if (u < 0x800) {
            out[n++] = static_cast<uint8_t>(0xC0 | u >> 6);
            out[n++] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        } else {
            // 0x20AC becomes E2 82 AC.
            out[n++] = static_cast<uint8_t>(0xE0 | u >> 12);
            out[n++] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            out[n++] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        }
    }
    out[n] = 0;
    return n;
}
