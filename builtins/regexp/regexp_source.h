// The source text of a compiled pattern, rebuilt from its nodes: the `source` property,
// toString and the value text of a RegExp.
#pragma once
#include <cstdint>

#include "engine/values/text_builder.h"
#include "engine/values/value_cells.h"

// Appends the pattern text of the RegExp after the builder's used bytes, NUL-ended; the
// builder is left as it was when a raise comes.
// Raises 5050, 5055, 5060 or 5065 for records it cannot render.
void regexp_to_source(TextBuilder& out, ValueHandle regexp);
// "/", the source, "/" and the option letters in the order i m g y s.
void write_regexp_value_text(TextBuilder& out, ValueHandle regexp);
// "\w" "\W" "\d" "\D" "\s" "\S" for the set escape bits, into a buffer of 100 bytes.
char* write_class_escape_text(uint8_t bits, char* buffer);
