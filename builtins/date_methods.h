// The method tables of Date values and of the Date statics.
#pragma once

#include "engine/run/builtin_method_table.h"

extern const BuiltinMethodTable DATE_METHODS;
extern const BuiltinMethodTable DATE_STATICS;
