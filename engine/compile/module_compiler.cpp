// Compiling a whole module text, as the module loader and the console runner do.
#include "engine/compile/module_compiler.h"

#include "engine/compile/declarations.h"
#include "engine/values/errors.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/token_sequence.h"
#include "engine/compile/tokenizer.h"

void compile_module(char* text, int module_number, HandleList* statements)
{
    loading_module = module_number;
    parse_line = 1;
    blank_comments(text);
    line_start = text;
    compile_statement_list(text, statements, true, false);
}

void reset_compile_state()
{
    reset_declaration_state();
    compile_nesting = 0;
    line_start = "";
}
