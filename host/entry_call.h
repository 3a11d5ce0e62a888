// The entry call text: compiled into exactly one call Operation.
#pragma once

#include "engine/values/value_cells.h"

// Compiles text (writable, NUL-ended, comments already blanked) into one call Operation,
// holding a reference, in *out; *out is 0 when the text holds no token. Raises the parse
// errors 1720 and 1730 and the run-time error 1725.
void compile_top_call(char* text, ValueHandle* out);
