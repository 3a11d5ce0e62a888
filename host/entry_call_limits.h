// What the entry call of a request may be: the client sends it, so it may only call a
// function that the modules define, with arguments that run nothing.
#pragma once

#include "engine/values/handle_list.h"
#include "engine/values/value_cells.h"

// Checks the compiled entry call of a request (console mode runs the operator's own text
// and skips this). The callee must be a bare name that a module's top-level code assigns a
// function to (a function declaration); each argument must be a number, a String without
// ${...} parts, a bare name (true, false, null, undefined or a global), or an Array or
// Object literal of these, nested. Anything else raises the run-time error 1730 quoting
// text; nothing of the call has run then.
void check_request_entry_call(ValueHandle call, const HandleList& top_level, const char* text);
