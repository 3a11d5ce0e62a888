// Replacement templates of replace and replaceAll: $n and $<name> placeholders.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"
#include "engine/values/text_builder.h"

// Appends the template (length bytes) to out with each placeholder replaced by the text of
// its capture group of the match the RegExp's last search recorded, taken from the unfolded
// subject units (length units). $ followed by digits (all of them, one number) names group
// n, 1 .. the group count, else 2717; $<name> names the first named group of that name, a
// name of no group leaves the text as written, a name over 200 bytes raises 2718; a $ after
// a backslash, and a $ followed by anything else, is text. The 256th placeholder raises 2716,
// a pattern of more than 128 groups 2717. Called for patterns with capture groups.
void regexp_expand_replacement(ValueHandle regexp, const uint16_t* unfolded, int32_t length, const char* text,
                               int32_t text_length, TextBuilder& out);
