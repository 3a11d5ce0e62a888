// The pattern compiler: UTF-16 pattern units to a RegexpObject (or a branch list of them),
// the option letters, and the regular-expression literal of script source.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// Compiles count units (the unit at count must be readable) into a RegExp value of
// reference count 0. Raises 4790 for an empty pattern and the other 46xx-48xx parse errors.
ValueHandle regexp_compile(const uint16_t* units, int32_t count, uint8_t options);
// Compiles one top-level branch from start into *out; returns the position after it, and
// tells in *ended_at_bar (when given) whether a '|' ended it.
int32_t compile_branch(const uint16_t* units, int32_t count, int32_t start, uint8_t options, ValueHandle* out,
                       bool* ended_at_bar = nullptr);
// The option byte of the letters g i m s u y; anything else raises 4795.
uint8_t parse_regexp_options(const char* text);
// text is the script text just after the opening '/'; returns the position after the options.
const char* regexp_compile_literal(const char* text, ValueHandle* out);
