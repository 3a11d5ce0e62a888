// The deep copy behind `new` and Array().
#pragma once

#include "engine/values/value_cells.h"

// A copy of an Integer, Float, Date, String, array, keyed array or object, made element by
// element (count 0); an error or RegExp value is shared: the same handle, one reference more.
// Raises 1420 "newの引数不正" for any other value, an element of any other kind (constants
// included) and a value nested more than 1000 containers deep (a container that holds
// itself); the part already copied is freed.
ValueHandle clone_value(ValueHandle value);
