// Literals of source text, made into values at once: strings, numbers, and array and
// object literals whose elements are compiled expressions.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// cursor is just after the opening quote; returns the text after the closing quote.
char* read_string_literal(char* cursor, char quote, ValueHandle* out);
// An Integer or a Float; sign is +1 or -1.
const char* read_number_literal(const char* cursor, ValueHandle* out, int sign);
// cursor is just after '['; returns the text after the matching ']'.
char* read_array_literal(char* cursor, ValueHandle* out);
// cursor is just after '{'; returns the text after the matching '}'.
char* read_object_literal(char* cursor, ValueHandle* out);
// One `key: value` member and one ',' after it; the value holds one reference.
char* parse_object_member(char* cursor, uint32_t* name, ValueHandle* value);
