// The token step of expression parsing: blanks and source positions, operator tokens whose
// codes are their opcodes, words, calls, groups and indexes, read into a TokenSequence.
#pragma once
#include <cstdint>

#include "engine/compile/token_sequence.h"
#include "engine/values/value_cells.h"

// Compiles the regular-expression literal whose text starts just after its opening '/' into
// *out and returns the position after its option letters; set by the built-ins at start-up
// (install_builtin_hooks). While it is not set, a literal is a statement error.
extern const char* (*regexp_literal_compiler)(const char* text, ValueHandle* out);

// The byte after the last LF counted (or the text's first byte): columns count from it.
extern const char* line_start;

// Skips SP, HT, CR and LF, counting each LF in parse_line and moving line_start to it.
char* skip_blanks(char* p);
// The PositionWord of the byte at p: column (from line_start) above, line below.
uint32_t position_word(const char* p);
// Reads at most one token into the next slots of the sequence; at NUL or ';' reads none.
char* read_token(char* cursor, TokenSequence& sequence);

// Parses the list between the bracket at open and its matching close byte (limit as for
// parse_expression_list); returns the text after the close byte. Raises 1130 without a close
// byte and 1135 for text left inside.
char* parse_bracketed_list(char* open, char close, ValueHandle* values, int limit, int32_t* count,
                           bool add_references);