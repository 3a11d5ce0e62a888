// The growth step shared by the run's stacks and lists that start in a static block of their
// own and move to the heap when they fill (globals, locals, control frames, name lists).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/values/errors.h"

// Moves the first count items to a heap block of capacity items and frees the old block when
// it was the array's own (owned); raises 1400, leaving the array as it was, when the heap
// refuses or the size would not fit.
template <class T>
void move_owned_array(T*& items, int64_t count, int64_t capacity, bool& owned)
{
    if (capacity <= 0 || capacity > INT32_MAX / static_cast<int64_t>(sizeof(T)))
        raise_eval_error(ERR_NO_MEMORY);
    auto* moved = static_cast<T*>(std::malloc(static_cast<size_t>(capacity) * sizeof(T)));
    if (!moved)
        raise_eval_error(ERR_NO_MEMORY);
    std::memcpy(moved, items, static_cast<size_t>(count) * sizeof(T));
    if (owned)
        std::free(items);
    items = moved;
    owned = true;
}
