// The method tables of dense and keyed arrays: the same names and counts, one handler
// column each.
#pragma once

#include "engine/run/builtin_method_table.h"

extern const BuiltinMethodTable ARRAY_METHODS;
extern const BuiltinMethodTable KEYED_ARRAY_METHODS;
