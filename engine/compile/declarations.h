// Declarations and function definitions: the compile-time name lists (hoisted locals of
// the functions being compiled, let/const names of the open blocks), the parsers of var,
// let, const and function, and the flag with which a function definition ends a list.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// Set at the end of every function definition; cleared by every statement list and every
// expression list.
extern int function_defined;

// A var or function name: a global at top level, else a hoisted local of the function
// being compiled.
void register_variable(uint32_t name);
// The let/const scope of a block; the token is what close_block_scope needs back.
int32_t open_block_scope();
void close_block_scope(int32_t token);

char* parse_var(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_let(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_const(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_function(char* text, ValueHandle* out, const char* statement, uint32_t position);

// Puts the compile-time lists and flags back to their start (used after a compilation that
// a parse error abandoned, and by tests).
void reset_declaration_state();
