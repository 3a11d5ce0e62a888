// Arrays, keyed arrays, objects and storage records built straight from the cell layouts,
// for tests of the routines that read them.
#pragma once
#include <utility>
#include <vector>

#include "engine/values/cell_layouts.h"
#include "engine/values/value_cells.h"

// An array holding the items (each with a reference), capacity count + 10.
inline ValueHandle array_of(const std::vector<ValueHandle>& items)
{
    auto n = static_cast<int32_t>(items.size());
    uint8_t* list;
    StorageHandle storage = alloc_storage(4 * (n + 10), &list);
    ValueHandle array;
    uint8_t* cell = alloc_cell(TYPE_ARRAY, &array, 0);
    set_array_items(cell, storage);
    set_array_count(cell, n);
    set_array_capacity(cell, n + 10);
    for (int32_t i = 0; i < n; i++)
        store_u32(list + 4 * i, add_ref(items[i]));
    return array;
}

inline ValueHandle keyed_of(const std::vector<std::pair<uint32_t, ValueHandle>>& pairs)
{
    auto n = static_cast<int32_t>(pairs.size());
    uint8_t* list;
    StorageHandle storage = alloc_storage(8 * (n + 10), &list);
    ValueHandle keyed;
    uint8_t* cell = alloc_cell(TYPE_KEYED, &keyed, 0);
    set_keyed_pairs(cell, storage);
    set_keyed_count(cell, n);
    set_keyed_capacity(cell, n + 10);
    for (int32_t i = 0; i < n; i++) {
        set_pair_key(list, i, pairs[i].first);
        set_pair_value(list, i, add_ref(pairs[i].second));
    }
    return keyed;
}

inline ValueHandle object_of(const std::vector<std::pair<uint32_t, ValueHandle>>& pairs)
{
    std::vector<uint32_t> records;
    for (const auto& pair : pairs) {
        records.push_back(pair.first);
        records.push_back(pair.second);
    }
    return make_object(records.data(), static_cast<int32_t>(pairs.size()));
}

// A storage record of a direct type (SQL_Object, DB_Connection, RegExp) with count 0.
inline ValueHandle record_value(int type)
{
    uint8_t* record;
    StorageHandle storage = alloc_storage(32, &record);
    record[0] = static_cast<uint8_t>(type);
    return make_handle(type, storage);
}

// Where a container keeps its element or member handles, and their count.
inline uint8_t* last_element_slot(ValueHandle container)
{
    uint8_t* cell = cell_ptr(container);
    switch (value_type(container)) {
    case TYPE_ARRAY:
        return storage_ptr(array_items(cell)) + 4 * (array_count(cell) - 1);
    case TYPE_KEYED:
        return storage_ptr(keyed_pairs(cell)) + MEMBER_PAIR_BYTES * (keyed_count(cell) - 1) + PAIR_VALUE_AT;
    default:
        return storage_ptr(object_pairs(cell)) + MEMBER_PAIR_BYTES * (object_count(cell) - 1) + PAIR_VALUE_AT;
    }
}

// Replaces the last element's value with a held reference to value (the old one is released).
inline void set_last_element(ValueHandle container, ValueHandle value)
{
    uint8_t* slot = last_element_slot(container);
    ValueHandle old = load_u32(slot);
    store_u32(slot, add_ref(value));
    release_value(old);
}

// depth arrays, each the only element of the one around it; the innermost is empty.
inline ValueHandle nested_arrays(int depth)
{
    ValueHandle value = array_of({});
    for (int i = 1; i < depth; i++)
        value = array_of({value});
    return value;
}
