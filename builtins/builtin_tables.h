// The method tables of the String values and of the Math, Number, String and Object statics,
// which the dispatcher's table of kinds names.
#pragma once

#include "engine/run/builtin_method_table.h"

extern const BuiltinMethodTable STRING_METHODS;
extern const BuiltinMethodTable MATH_METHODS;
extern const BuiltinMethodTable NUMBER_METHODS;
extern const BuiltinMethodTable STRING_STATICS;
extern const BuiltinMethodTable OBJECT_STATICS;
