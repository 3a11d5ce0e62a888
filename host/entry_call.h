// The entry call text of a request or of the console mode, compiled into one call.
#pragma once
#include "engine/value_cells.h"

// Compiles text (writable, NUL-ended) into one call Operation stored in *out; *out is 0
// when the text holds no token. 1720 and 1730 are parse errors; text that is not exactly
// one call raises 1725.
void compile_top_call(char* text, ValueHandle* out);
