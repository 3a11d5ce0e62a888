// The readers behind parseInt and parseFloat, shared by the global functions and the Number
// statics: the longest number at the start of a value's text, or NaN.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// parseInt(value[, radix]): args[1] is the radix when count is 2 or more. Returns a new
// Integer or NaN; never raises for a bad operand (a value without text raises 2522).
ValueHandle number_parse_int(ValueHandle value, int type, const ValueHandle* args, int32_t count);
// parseFloat(value): a new Float, or NaN when the text starts with no number.
ValueHandle number_parse_float(ValueHandle value, int type);
