// Building a new dense Array element by element: the array is made first with room for all
// elements and counts each one as it is stored, so that freeing it part way frees exactly
// what it holds.
#pragma once
#include <cstdint>

#include "engine/values/cell_layouts.h"
#include "engine/values/value_cells.h"

// A new dense Array (a temporary) with room for n elements (and ten to spare) and none yet.
inline ValueHandle make_empty_array(int32_t n)
{
    uint8_t* items;
    StorageHandle storage = alloc_storage(4 * (n + 10), &items);
    ValueHandle array;
    uint8_t* cell = alloc_cell(TYPE_ARRAY, &array, 0);
    set_array_items(cell, storage);
    set_array_capacity(cell, n + 10);
    return array;
}

// Stores the next element, which must already carry the reference that the array keeps.
inline void append_element(ValueHandle array, ValueHandle element)
{
    uint8_t* cell = cell_ptr(array);
    int32_t count = array_count(cell);
    store_u32(storage_ptr(array_items(cell)) + 4 * count, element);
    set_array_count(cell, count + 1);
}
