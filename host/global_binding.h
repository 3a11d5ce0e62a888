// Binding request data, command-line variables, VAR items and constants as globals.
#pragma once
#include <cstdint>

#include "engine/value_cells.h"

// Binds value to the global of this name word (compared on its low 28 bits): an existing
// global gets it in place, else a new global is appended. The value's one reference, which
// the caller made for it, becomes the global's.
void set_global_variable(uint32_t name, ValueHandle value);
