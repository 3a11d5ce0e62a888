// The source text of a compiled pattern, rebuilt from its nodes: the `source` property,
// toString and the value text of a RegExp.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// Appends the pattern text of the RegExp at position into buffer (capacity bytes; owned when
// it was allocated here and must be freed once replaced) and returns the new position. A
// buffer grown here keeps what was written; the text is NUL-ended.
// Raises 5050, 5055, 5060 or 5065 for records it cannot render.
int32_t regexp_to_source(char*& buffer, int32_t position, int32_t& capacity, bool& owned, ValueHandle regexp);
// "/", the source, "/" and the option letters in the order i m g y s.
int32_t write_regexp_value_text(char*& buffer, int32_t position, int32_t& capacity, bool& owned,
                                ValueHandle regexp);
// "\w" "\W" "\d" "\D" "\s" "\S" for the set escape bits, into a buffer of 100 bytes.
char* write_class_escape_text(uint8_t bits, char* buffer);
