// Values written as short notations for tables of operator cases ("i:7", "f:0.5", "s:text",
// "n:null", "a:0" empty Array, "a:1" one element, "k:0" keyed Array, "o:0"/"o:1" Object),
// and the kind-and-value text of a result ("Integer 3", "Float 3.5", "String 1x").
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/value_cells.h"

// A container cell of the given type with n Integer elements (pairs keyed by index).
inline ValueHandle make_container(int type, int32_t n)
{
    ValueHandle handle;
    uint8_t* cell = alloc_cell(type, &handle, 0);
    int32_t width = type == TYPE_ARRAY ? 4 : 8;
    uint8_t* list;
    StorageHandle storage = alloc_storage(width * (n + 10), &list);
    for (int32_t i = 0; i < n; i++) {
        ValueHandle item = add_ref(make_integer(i));
        if (type == TYPE_ARRAY) {
            store_u32(list + 4 * i, item);
        } else {
            set_pair_key(list, i, make_index_key(static_cast<uint32_t>(i)));
            set_pair_value(list, i, item);
        }
    }
    if (type == TYPE_OBJECT) {
        set_object_count(cell, static_cast<uint16_t>(n));
        set_object_capacity(cell, static_cast<uint16_t>(n + 10));
        set_object_pairs(cell, storage);
    } else {
        set_array_items(cell, storage);
        set_array_count(cell, n);
        set_array_capacity(cell, n + 10);
    }
    return handle;
}

inline ValueHandle make_value(const std::string& notation)
{
    std::string body = notation.substr(2);
    switch (notation[0]) {
    case 'i': return make_integer(static_cast<int32_t>(std::strtoll(body.c_str(), nullptr, 10)));
    case 'f': return make_double(std::strtod(body.c_str(), nullptr));
    case 's': return make_string(body.data(), static_cast<int32_t>(body.size()));
    case 'n': return intern_text(body.data(), static_cast<int32_t>(body.size()));
    case 'a': return make_container(TYPE_ARRAY, std::atoi(body.c_str()));
    case 'k': return make_container(TYPE_KEYED, std::atoi(body.c_str()));
    case 'o': return make_container(TYPE_OBJECT, std::atoi(body.c_str()));
    }
    return VALUE_UNDEFINED;
}

inline std::string describe_value(ValueHandle v)
{
    char text[64];
    switch (value_type(v)) {
    case TYPE_INTEGER:
        return "Integer " + std::to_string(integer_value(v));
    case TYPE_DOUBLE:
        if (double_value(v) != double_value(v))
            return "Float NaN";  // whatever its sign bit
        std::snprintf(text, sizeof text, "Float %.17g", double_value(v));
        return text;
    case TYPE_STRING:
        return "String " + std::string(string_text(v), string_length(v));
    case TYPE_NAME:
        return "Name " + std::string(name_text(v & 0xFFFFFF), name_length(v & 0xFFFFFF));
    default:
        return "type " + std::to_string(value_type(v));
    }
}

inline std::string error_code(const ScriptJump& jump)
{
    ErrorFields fields = error_fields(jump.value);
    return std::string(fields.code, fields.code_length);
}
