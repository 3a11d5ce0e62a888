// Deep copies of values: new cells and storage for every level, shared error and RegExp
// records, and no partial copy left behind when a raise stops the copy.
#include "engine/values/value_clone.h"

#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"

namespace {

[[noreturn]] void raise_clone_argument() { raise_eval_error(ERR_BAD_CLONE_ARGUMENT); }

// Owns a copy under construction: a raise frees it with what it holds so far.
class PartialCopy {
public:
    explicit PartialCopy(ValueHandle handle) : handle_(handle) {}
    PartialCopy(const PartialCopy&) = delete;
    PartialCopy& operator=(const PartialCopy&) = delete;
    ~PartialCopy()
    {
        if (handle_ != VALUE_UNDEFINED)
            free_if_unreferenced(handle_);
    }
    ValueHandle finish()
    {
        ValueHandle handle = handle_;
        handle_ = VALUE_UNDEFINED;
        return handle;
    }

private:
    ValueHandle handle_;
};

// Zeroed storage of n bytes.
StorageHandle alloc_zeroed(int64_t n)
{
    if (n > INT32_MAX)
        raise_eval_error(ERR_NO_MEMORY);
    uint8_t* bytes;
    StorageHandle storage = alloc_storage(static_cast<int32_t>(n), &bytes);
    std::memset(bytes, 0, static_cast<size_t>(n));
    return storage;
}

// The copy of an element: a temporary, or a shared value without the extra reference that
// clone_value adds, since the container's own reference is the only new holder.
ValueHandle clone_element(ValueHandle value, int depth);

// Arrays hold handles, keyed arrays key/value pairs; both keep count and capacity at 8 and 12.
ValueHandle clone_list(ValueHandle source, int type, int depth)
{
    const int32_t item_bytes = type == TYPE_ARRAY ? 4 : 8;
    ValueHandle copy;
    alloc_cell(type, &copy, 0);
    PartialCopy guard(copy);
    int32_t capacity = array_capacity(source);
    StorageHandle items = alloc_zeroed(static_cast<int64_t>(capacity) * item_bytes);
    const uint8_t* from = cell_ptr(source);
    uint8_t* cell = cell_ptr(copy);
    std::memcpy(cell + 1, from + 1, 3);
    set_array_items(cell, items);
    int32_t count = array_count(from);
    set_array_count(cell, count);  // the rest still read as undefined if the copy stops early
    set_array_capacity(cell, capacity);
    StorageHandle source_items = array_items(from);
    for (int32_t i = 0; i < count; i++) {
        const uint8_t* item = storage_ptr(source_items) + item_bytes * i;
        int32_t value_offset = item_bytes - 4;
        if (type == TYPE_KEYED)
            set_pair_key(storage_ptr(items), i, pair_key(item, 0));
        ValueHandle element = clone_element(load_u32(item + value_offset), depth + 1);
        store_u32(storage_ptr(items) + item_bytes * i + value_offset, add_ref(element));
    }
    return guard.finish();
}

ValueHandle clone_object(ValueHandle source, int depth)
{
    ValueHandle copy;
    alloc_cell(TYPE_OBJECT, &copy, 0);
    PartialCopy guard(copy);
    uint16_t capacity = object_capacity(source);
    StorageHandle pairs = alloc_zeroed(static_cast<int64_t>(capacity) * 8);
    const uint8_t* from = cell_ptr(source);
    uint8_t* cell = cell_ptr(copy);
    std::memcpy(cell + 1, from + 1, 3);
    uint16_t count = object_count(from);
    set_object_count(cell, count);
    set_object_capacity(cell, capacity);
    set_object_pairs(cell, pairs);
    set_object_class_name(cell, object_class_name(from));  // class name id
    StorageHandle source_pairs = object_pairs(from);
    for (int32_t i = 0; i < count; i++) {
        const uint8_t* pair = storage_ptr(source_pairs) + 8 * i;
        set_pair_key(storage_ptr(pairs), i, pair_key(pair, 0));
        ValueHandle element = clone_element(pair_value(pair, 0), depth + 1);
        set_pair_value(storage_ptr(pairs), i, add_ref(element));
    }
    return guard.finish();
}

ValueHandle clone_element(ValueHandle value, int depth)
{
    switch (value_type(value)) {
    case TYPE_INTEGER:
        return make_integer(integer_value(value));
    case TYPE_DOUBLE:
        return make_double(double_value(value));
    case TYPE_DATE: {
        ValueHandle copy;
        uint8_t* cell = alloc_cell(TYPE_DATE, &copy, 0);
        std::memcpy(cell + 1, cell_ptr(value) + 1, 15);
        return copy;
    }
    case TYPE_ERROR:
    case TYPE_REGEXP:
        return value;
    case TYPE_STRING:
        return make_string(string_text(value), string_length(value));
    case TYPE_ARRAY:
    case TYPE_KEYED:
    case TYPE_OBJECT:
        if (depth >= CONTAINER_DEPTH_LIMIT)
            raise_clone_argument();
        return value_type(value) == TYPE_OBJECT ? clone_object(value, depth) : clone_list(value, value_type(value), depth);
    default:
        raise_clone_argument();
    }
}

}  // namespace

ValueHandle clone_value(ValueHandle value)
{
    ValueHandle copy = clone_element(value, 0);
    int type = value_type(value);
    if (type == TYPE_ERROR || type == TYPE_REGEXP)
        add_ref(copy);
    return copy;
}
