// The 68 reserved words: the per-letter keyword tables, the seven words compared directly,
// and STATEMENT_HANDLERS, the statement parser of each word by its index.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// A statement parser: the text after the word, where it stores the handle of what it built,
// the whole statement's text for messages and the PositionWord of the word; it returns the
// text after the construct.
using StatementParser = char* (*)(char* text, ValueHandle* out, const char* statement, uint32_t position);

constexpr int RESERVED_WORD_COUNT = 68;
extern const StatementParser STATEMENT_HANDLERS[RESERVED_WORD_COUNT];

// The word at *cursor looked up in one keyword table of fixed-width, blank-padded columns;
// its index, with the cursor moved past it, or -1.
int find_table_keyword(const char** cursor, const char* table, int width, int longest, int first);
// The index 0-67 of the reserved word at *cursor, with the cursor moved past it, or -1.
int lookup_reserved_word(const char** cursor);
// Whether the word of that index begins a statement of its own (if, var, function, ...);
// every other word builds a value and may go on as an expression: `parseInt(s).toString()`.
bool is_statement_word(int index);
