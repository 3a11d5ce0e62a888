// Conversion between String text (UTF-8) and the 16-bit units that the regular-expression
// engine works on. No surrogate pairs are formed in either direction.
#pragma once
#include <cstdint>

// Decodes up to maximum units from the byte_length bytes of text into units, which holds
// maximum + 1 entries: a 0 unit follows the last one written. Returns the units written.
// A NUL byte ends the text; a character whose bytes would run past byte_length, and a byte
// that cannot begin a character, give one unit holding that byte's value.
// Raises 1595 for a four-byte character of U+10000 or above (it would need a surrogate pair).
int32_t MultiToWide(const char* text, int32_t byte_length, uint16_t* units, int32_t maximum);

// Encodes up to count units (a 0 unit ends them) into buffer, which holds size + 3 bytes: a
// unit begun below size is written whole, so the text may end up to 2 bytes past size.
// Writes a NUL after the bytes unless count is 0; returns the bytes written before it.
int32_t convert_utf16_to_utf8(const uint16_t* units, int32_t count, char* buffer, int32_t size);
