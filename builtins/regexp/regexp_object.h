// The RegExp values' method table (exec, test, toString) and property table (flags ...
// lastIndex), which the dispatcher and member access search.
#pragma once

#include "engine/run/builtin_method_table.h"

extern const BuiltinMethodTable REGEXP_METHODS;
extern const BuiltinMethodTable REGEXP_PROPERTIES;
