// The sort method of dense arrays.
#pragma once

#include "engine/run/builtin_method_table.h"

// sort([comparator]): sorts the receiver's elements by their text or by the comparator, a
// Function of two parameters; returns the receiver.
ValueHandle array_sort(const MethodCall& call);
