// The MatchResult of a successful search: a keyed Array of the matched text, its position,
// the subject, the capture texts and an indices Array of their positions.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// The MatchResult (reference count 0) of the match start .. end in units, the unfolded
// subject units (units[-1] is the 0 unit before position 0), whose captures the RegExp's
// nodes recorded in the search. subject is the String that was searched (one reference
// added). Raises 5040 when a non-empty matched text converts to no bytes.
ValueHandle make_match_result(int32_t end, int32_t start, const uint16_t* units, ValueHandle regexp,
                              ValueHandle subject);
// A new dense Array [a, b] of two new Integers (reference count 0).
ValueHandle make_index_pair(int32_t a, int32_t b);
