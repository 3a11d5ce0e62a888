// shallow_copy_value: the one-level copy of an array, keyed array or Object whose elements
// are shared with the original.
#pragma once

#include "engine/values/value_cells.h"

// A new container with the same count, capacity and elements (each element one reference
// more), holding one reference for the caller; any other value is the same handle with one
// reference more.
ValueHandle shallow_copy_value(ValueHandle value);
