// The statement compiler: statement lists, blocks and the control statements (if, while,
// do, for, try, throw, break, continue, return) with the exact Operations they build.
#pragma once
#include <cstdint>

#include "engine/values/handle_list.h"
#include "engine/values/value_cells.h"

// Appends the handles of all statements of text to list (each given a reference when
// add_references is set). With eval_text set, a text that ends in a function definition
// sends a diagnostic. The caller sets parse_line, line_start, loading_module and
// compile_mark beforehand; the text is cut and restored in place.
void compile_statement_list(char* text, HandleList* list, bool add_references, bool eval_text);
// One statement, and one ';' directly after it.
char* parse_statement(char* text, ValueHandle* out);
// text is at the '{'; returns the text after the matching '}'. last_line gets the line of
// the closing brace.
char* parse_block(char* text, ValueHandle* out, uint16_t* last_line);

char* parse_if(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_while(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_do_while(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_for(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_try(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_throw(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_break(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_continue(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_return(char* text, ValueHandle* out, const char* statement, uint32_t position);
