// The matcher: the leftmost match of a compiled pattern in a subject of UTF-16 units.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// Searches the RegExp in subject[0 .. length) from start; flags is the pattern's option byte.
// Returns the match end and sets *match_start, or returns -1. The capture nodes of the
// pattern keep the positions of this search. Raises 5030 for an unknown node kind, 5035
// when groups and node lists nest too deeply to be matched, and 5036 when the search takes
// more steps than its budget (twenty million plus twenty a subject unit).
int32_t regexp_search(const uint16_t* subject, int32_t length, int32_t start, ValueHandle regexp,
                      int32_t* match_start, uint8_t flags);
// The steps that the last regexp_search counted against its budget (past the budget when it
// raised 5036).
int64_t regexp_search_steps();
// Whether the unit satisfies one of the CLASS_* escape bits.
bool match_class_escape(uint8_t bits, uint16_t unit);
