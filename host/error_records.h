// What main's catch points make of the value that reaches them: the S record and the
// journal line (CGI form and console mode before the entry call), or the console's error
// line during the console mode's entry call.
#pragma once

#include "engine/values/value_cells.h"

// The S record of an error value, a thrown String or any other value, with its journal
// line; second tells the entry call's catch point from the first one.
void write_error_response(ValueHandle value, bool second);
// The console mode's line for what ends the entry call: an error value or a thrown String
// (Shift_JIS texts, no line end); nothing for any other value.
void write_console_error(ValueHandle value);
