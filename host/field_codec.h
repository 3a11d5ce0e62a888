// The self-measuring fields of requests and responses (CountedNumber, SectionLength,
// CountedText, TypedField) and the safe set of their percent encoding (the coding itself is
// engine/values/percent_coding.h). Readers work in place on the request text and never look
// past its end.
#pragma once
#include <array>
#include <cstdint>

#include "engine/values/buffer_sizes.h"
#include "engine/values/percent_coding.h"
#include "engine/values/value_cells.h"
#include "engine/values/text_builder.h"

// The bytes the field encoders leave as they are: digits, letters and these 18 characters.
constexpr char FIELD_SAFE_PUNCTUATION[] = ";,/?:@&=+$-_.*'()#";
constexpr std::array<bool, 256> FIELD_SAFE_SET = make_unescaped_set(FIELD_SAFE_PUNCTUATION);

// Readers. Each takes the cursor into the request text and the end of that text, leaves the
// cursor after the field, and raises the field's code when the field is malformed. A field
// whose digits or payload would run past end is malformed ("文字列の長さ不正" with the
// reader's digit code); on any error the cursor stays where the field began.

// CountedNumber: '0' + k, then k digits (k 0-13). 1500 bad class, 1505 bad digit.
int32_t read_counted_number(char*& cursor, const char* end);

// SectionLength: '0' + k or 'A' + k, then k digits (k 0-9); the cursor is left on the payload,
// which must lie before end. 1540 bad class, 1545 bad digit or length.
int32_t read_section_length(char*& cursor, const char* end);

// CountedText value: the payload is moved to the field's first byte (decoded there leniently
// when the class says it is encoded) and NUL-terminated. Returns the field's first byte and
// stores the payload's length. 1530 bad class, 1535 bad digit or length.
char* read_counted_text(char*& cursor, const char* end, int32_t* length);

// CountedText name: like read_counted_text, but an encoded name is decoded strictly (1510).
// Stores the text pointer and its name hash, returns its length. 1520 bad class, 1525 bad
// digit or length.
int32_t read_counted_name(char*& cursor, const char* end, char** text, uint32_t* hash);

// TypedField of an A section: a String (plain or encoded), a number text or an Integer; a plain
// 8-byte String "^?nnnnnn" names a temporary of the section, which is taken out of the list
// (numbers and values below last) and returned with a reference added. Every other result is a
// new value with reference count 1. 1560 bad class, 1565 bad digit or length, 1570 bad number
// text, 1575 no such temporary.
ValueHandle read_field_value(char*& cursor, const char* end, int32_t& last_temporary,
                             int32_t* temporary_numbers, ValueHandle* temporary_values);

// Encoders.

// Writes the CountedText of the NUL-terminated text at out.text[0] and returns its byte
// length (also left in out.used, with a NUL after it). When the buffer is too small it is
// replaced by a larger heap block, its contents dropped. Raises 1400 when the heap refuses.
int32_t encode_text_field(const char* text, TextBuilder& out);

// Writes the CountedText of at most n bytes of text (stopping at a NUL) into buffer, whose
// first 10 bytes are kept for the class and digits: the payload starts at offset 10 and the
// digits end at offset 9. Stores the field's start and returns its length. Never writes past
// capacity: a field that does not fit raises 1585.
int32_t encode_field_in_place(const char* text, int32_t n, char* buffer, int32_t capacity,
                              char** field_start);
