// Expression lists: the tokens of a text reduced level by level, in a fixed order of
// precedence levels, into Operation cells, and the values that remain collected.
#pragma once
#include <cstdint>

#include "engine/compile/token_sequence.h"
#include "engine/values/value_cells.h"

// Reads up to NUL or ';' (one ';' is consumed) or until a function definition was read;
// stores at most limit - 1 values (each given a reference when add_references is set) and
// their count. values must have room for limit handles.
char* parse_expression_list(char* text, ValueHandle* values, int limit, int32_t* count, bool add_references);
// An element of an array literal or a member value: up to NUL or ','; one ',' is consumed.
// Each value is given a reference; values must have room for ELEMENT_VALUE_LIMIT handles.
constexpr int ELEMENT_VALUE_LIMIT = 20;
char* parse_element(char* text, ValueHandle* values, int32_t* count);

// Runs the reducers of the levels present in level order; 0 on success, nonzero when an
// operator lacks an operand.
int reduce_precedence_levels(TokenSequence& sequence);

// Operation operand counts are one byte, and 255 marks a block of 255 or more statements.
constexpr int32_t OPERATION_OPERAND_LIMIT = 254;
