// What the global functions share with the new operator.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// A new Array of deep copies of the n operands' values, evaluated in order (Array(...) and
// new Array(...)); a value that cannot be copied raises 1420.
ValueHandle make_array_of_copies(const ValueHandle* operands, int32_t n);
