// The compiler's entry for a whole module text: comments blanked, then every top-level
// statement compiled into the caller's statement list.
#pragma once

#include "engine/values/handle_list.h"

// Compiles the writable, NUL-ended text of module module_number (0-127): sets
// loading_module, parse_line (1) and line_start, blanks the comments, and appends each
// top-level statement, with a reference, to statements. Functions and var names are
// registered as globals as they are met. A compile error raises its parse error (a
// ScriptJump to frame 0) and leaves the compile state to reset_compile_state.
void compile_module(char* text, int module_number, HandleList* statements);
// Puts the compile-time state back to its start after a compilation that raised.
void reset_compile_state();
