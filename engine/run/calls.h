// The script-call protocol, shared by call_function, new and the callbacks of built-ins.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// Calls the Function value with argc evaluated arguments, each holding one reference that
// the call takes over (it is released on every way out). With this_object other than 0 a
// slot named `this` holding it comes first. Returns the returned value: undefined, or a value
// whose reference the call gave up (a temporary when nothing else holds it).
ValueHandle call_script_function(ValueHandle function, ValueHandle* args, int32_t argc, ValueHandle this_object);
// The same with a `this` slot always, holding this_value whatever it is (undefined too).
ValueHandle call_script_method(ValueHandle function, ValueHandle* args, int32_t argc, ValueHandle this_value);
