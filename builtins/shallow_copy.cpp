// One-level copies: a new cell and element storage over the same element handles, used where
// Array methods store copies of elements (slice, copyWithin).
#include "builtins/shallow_copy.h"

#include <cstring>

#include "engine/values/cell_layouts.h"

namespace {

// Storage of capacity items of item_bytes, with the first count items copied from source.
StorageHandle copy_items(StorageHandle source, int32_t count, int32_t capacity, int32_t item_bytes)
{
    uint8_t* items;
    StorageHandle storage = alloc_storage(capacity * item_bytes, &items);
    if (count > 0)
        std::memcpy(items, storage_ptr(source), static_cast<size_t>(count) * item_bytes);
    return storage;
}

// copy_items for the new cell copy, which goes again when the storage cannot be had.
StorageHandle take_items(ValueHandle copy, StorageHandle source, int32_t count, int32_t capacity, int32_t item_bytes)
{
    try {
        return copy_items(source, count, capacity, item_bytes);
    } catch (...) {
        free_cell(copy);
        throw;
    }
}

// Arrays and keyed arrays keep their storage at 4, count at 8 and capacity at 12.
ValueHandle copy_list(ValueHandle source, int type)
{
    const int32_t item_bytes = type == TYPE_ARRAY ? 4 : 8;
    const uint8_t* from = cell_ptr(source);
    int32_t count = array_count(from);
    int32_t capacity = array_capacity(from);
    ValueHandle copy;
    alloc_cell(type, &copy, 1);
    StorageHandle items = take_items(copy, array_items(from), count, capacity, item_bytes);
    uint8_t* cell = cell_ptr(copy);
    std::memcpy(cell + 1, cell_ptr(source) + 1, 3);
    set_array_items(cell, items);
    set_array_count(cell, count);
    set_array_capacity(cell, capacity);
    const uint8_t* list = storage_ptr(items);
    for (int32_t i = 0; i < count; i++)
        add_ref(load_u32(list + item_bytes * i + item_bytes - 4));
    return copy;
}

ValueHandle copy_object(ValueHandle source)
{
    const uint8_t* from = cell_ptr(source);
    uint16_t count = object_count(from);
    uint16_t capacity = object_capacity(from);
    ValueHandle copy;
    alloc_cell(TYPE_OBJECT, &copy, 1);
    StorageHandle pairs = take_items(copy, object_pairs(from), count, capacity, 8);
    uint8_t* cell = cell_ptr(copy);
    from = cell_ptr(source);
    std::memcpy(cell + 1, from + 1, 3);
    set_object_count(cell, count);
    set_object_capacity(cell, capacity);
    set_object_pairs(cell, pairs);
    set_object_class_name(cell, object_class_name(from));  // class name id
    const uint8_t* list = storage_ptr(pairs);
    for (int32_t i = 0; i < count; i++)
        add_ref(pair_value(list, i));
    return copy;
}

}  // namespace

ValueHandle shallow_copy_value(ValueHandle value)
{
    switch (value_type(value)) {
    case TYPE_ARRAY:
    case TYPE_KEYED: return copy_list(value, value_type(value));
    case TYPE_OBJECT: return copy_object(value);
    default: return add_ref(value);
    }
}
