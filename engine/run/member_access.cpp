// The index operator a[b] and the member operator a.b: reading out of containers, the place
// each read leaves in value_ptr, and the members, keys and elements an assignment creates.
#include <cstring>

#include "engine/run/builtin_method_table.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/run/scopes.h"
#include "engine/run/value_place.h"
#include "engine/values/value_hold.h"

ValuePlace value_ptr = {};
int create_on_assign = 0;

namespace {

constexpr int32_t PAIR_GROWTH = 11;
constexpr int32_t INDEX_LIMIT = 0x1000000;  // index keys hold 24 bits

struct PairArray {
    uint8_t* pairs;
    int32_t count;
    int32_t capacity;
};

// The pairs of an Object from its cell.
[[gnu::always_inline]] inline PairArray object_pair_array(const uint8_t* cell)
{
    return {storage_ptr(object_pairs(cell)), object_count(cell), object_capacity(cell)};
}

// Inlined: every member read locates the pairs, and a call costs as much as the work.
[[gnu::always_inline]] inline PairArray pair_array(ValueHandle container)
{
    uint8_t* cell = cell_ptr(container);
    if (value_type(container) == TYPE_OBJECT)
        return object_pair_array(cell);
    return {storage_ptr(keyed_pairs(cell)), keyed_count(cell), keyed_capacity(cell)};
}

int32_t find_pair_in(const PairArray& a, uint32_t key, uint32_t mask)
{
    for (int32_t i = 0; i < a.count; i++)
        if ((pair_key(a.pairs, i) & mask) == key)
            return i;
    return -1;
}

int32_t find_pair(ValueHandle container, uint32_t key, uint32_t mask)
{
    return find_pair_in(pair_array(container), key, mask);
}

// Appends {key, undefined}, growing the pair storage by 11 pairs when it is (nearly) full.
int32_t append_pair(ValueHandle container, uint32_t key)
{
    bool object = value_type(container) == TYPE_OBJECT;
    PairArray a = pair_array(container);
    bool full = object ? a.count >= a.capacity - 1 : a.count + 1 >= a.capacity;
    if (full) {
        int32_t capacity = a.capacity + PAIR_GROWTH;
        if (object && capacity > 0xFFFF)
            raise_eval_error(ERR_NO_MEMORY);
        uint8_t* pairs;
        StorageHandle storage = alloc_storage(8 * capacity, &pairs);
        uint8_t* cell = cell_ptr(container);
        StorageHandle old = object ? object_pairs(cell) : keyed_pairs(cell);
        std::memcpy(pairs, storage_ptr(old), static_cast<size_t>(8 * a.count));
        free_storage(old);
        if (object) {
            set_object_pairs(cell, storage);
            set_object_capacity(cell, static_cast<uint16_t>(capacity));
        } else {
            set_keyed_pairs(cell, storage);
            set_keyed_capacity(cell, capacity);
        }
        a.pairs = pairs;
    }
    set_pair_key(a.pairs, a.count, key);
    set_pair_value(a.pairs, a.count, VALUE_UNDEFINED);
    uint8_t* cell = cell_ptr(container);
    if (object)
        set_object_count(cell, static_cast<uint16_t>(a.count + 1));
    else
        set_keyed_count(cell, a.count + 1);
    return a.count;
}

// Pair index of the container's pairs (at pairs) becomes value_ptr; returns its value.
ValueHandle designate_pair_at(ValueHandle container, uint8_t* pairs, int32_t index)
{
    uint32_t key = pair_key(pairs, index);  // read before the place's byte stores
    ValueHandle value = pair_value(pairs, index);
    value_ptr.kind = VALUE_PTR_PAIR;
    value_ptr.index = index;
    value_ptr.base = pairs;
    value_ptr.const_flag = 0;
    value_ptr.container = container;
    value_ptr.key = key;
    return value;
}

ValueHandle designate_pair(ValueHandle container, int32_t index)
{
    return designate_pair_at(container, pair_array(container).pairs, index);
}

// The member of a pair container (whose pairs are a) by key: found, created (with
// create_on_assign) or undefined. Only an appended pair (which may move them) locates the
// pairs again.
[[gnu::always_inline]] inline ValueHandle read_pair_in(ValueHandle container, const PairArray& a, uint32_t key,
                                                       uint32_t mask)
{
    int32_t i = find_pair_in(a, key, mask);
    if (i >= 0)
        return designate_pair_at(container, a.pairs, i);
    if (!create_on_assign) {
        clear_value_ptr();
        return VALUE_UNDEFINED;
    }
    return designate_pair(container, append_pair(container, key));
}

[[gnu::always_inline]] inline ValueHandle read_pair(ValueHandle container, uint32_t key, uint32_t mask)
{
    return read_pair_in(container, pair_array(container), key, mask);
}

// Element n of the dense Array at cell becomes value_ptr; returns its value.
[[gnu::always_inline]] inline ValueHandle designate_element(ValueHandle array, const uint8_t* cell, int32_t n)
{
    StorageHandle elements = array_items(cell);
    uint8_t* base = storage_ptr(elements);
    ValueHandle value = load_u32(base + 4 * n);  // read before the place's byte stores
    value_ptr.kind = VALUE_PTR_ELEMENT;
    value_ptr.index = n;
    value_ptr.elements = elements;
    value_ptr.base = base;
    value_ptr.const_flag = 0;
    value_ptr.container = array;
    return value;
}

// A dense Array written past its end becomes a keyed Array in the Array's place.
ValueHandle convert_to_keyed_array(ValueHandle array, int32_t n, const ValuePlace& place)
{
    if (!(place.kind == VALUE_PTR_NONE || place.kind == VALUE_PTR_ELEMENT || place.kind == VALUE_PTR_LOCAL ||
          place.kind == VALUE_PTR_GLOBAL || place.kind == VALUE_PTR_PAIR))
        raise_eval_error(ERR_BAD_VALUE_PLACE);
    int32_t m = array_count(array);
    uint8_t* pairs;
    StorageHandle storage = alloc_storage(8 * (m + 11), &pairs);
    const uint8_t* items = storage_ptr(array_items(array));
    for (int32_t i = 0; i < m; i++) {
        set_pair_key(pairs, i, make_index_key(static_cast<uint32_t>(i)));
        set_pair_value(pairs, i, add_ref(load_u32(items + 4 * i)));
    }
    set_pair_key(pairs, m, make_index_key(static_cast<uint32_t>(n)));
    set_pair_value(pairs, m, VALUE_UNDEFINED);
    ValueHandle keyed;
    uint8_t* cell = alloc_cell(TYPE_KEYED, &keyed, 1);
    set_keyed_pairs(cell, storage);
    set_keyed_count(cell, m + 1);
    set_keyed_capacity(cell, m + 11);
    if (place.kind == VALUE_PTR_NONE) {
        release_value(keyed);  // stored nowhere: nothing could read the element
        clear_value_ptr();
        return VALUE_UNDEFINED;
    }
    store_into_place(place, keyed);
    designate_pair(keyed, m);
    return VALUE_UNDEFINED;
}

// The n-th UTF-8 character of a String, characters counted by their lead bytes.
ValueHandle string_character(ValueHandle string, int32_t n)
{
    const auto* text = reinterpret_cast<const uint8_t*>(string_text(string));
    int32_t length = string_length(string);
    int32_t at = 0;
    for (int32_t k = 0; at < length; k++) {
        uint8_t b = text[at];
        int32_t size = b >= 0xC0 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4
                     : b >= 0xF8 && b <= 0xFB ? 5 : b >= 0xFC && b <= 0xFD ? 6 : 1;
        if (at + size > length)
            size = length - at;
        if (k == n)
            return make_string(reinterpret_cast<const char*>(text + at), size);
        at += size;
    }
    return VALUE_UNDEFINED;
}

// The value read out of a temporary container outlives it: the container goes now and no
// place remains.
[[gnu::noinline]] ValueHandle release_temporary_container(ValueHandle container, ValueHandle result)
{
    if ((result & 0x0FFFFFFF) == (container & 0x0FFFFFFF))
        return result;
    add_ref(result);
    free_if_unreferenced(container);
    drop_ref_keep(result);
    clear_value_ptr();
    return result;
}

// A read out of a container: one that something holds keeps its place; a temporary goes.
inline ValueHandle finish_read(ValueHandle container, ValueHandle result)
{
    if (is_immediate_type(value_type(container)) || ref_count(container) != 0)
        return result;
    return release_temporary_container(container, result);
}

ValueHandle index_by_name(ValueHandle container, uint32_t id)
{
    int type = value_type(container);
    if (type != TYPE_OBJECT && type != TYPE_KEYED)
        raise_eval_error(ERR_BAD_NAME_INDEX);
    return read_pair(container, id, VAR_NAME_MASK);
}

ValueHandle index_by_integer(ValueHandle container, int32_t n, const ValuePlace& container_place, bool* converted)
{
    if (n < 0 || n >= INDEX_LIMIT)
        raise_eval_error(ERR_INDEX_OUT_OF_RANGE);
    switch (value_type(container)) {
    case TYPE_ARRAY: {
        uint8_t* cell = cell_ptr(container);
        int32_t count = array_count(cell);
        int32_t capacity = array_capacity(cell);
        if (n < count)
            return designate_element(container, cell, n);
        if (!create_on_assign)
            raise_eval_error(ERR_BAD_INDEX);
        if (n == count && count + 1 < capacity) {
            store_u32(storage_ptr(array_items(cell)) + 4 * n, VALUE_UNDEFINED);
            set_array_count(cell, count + 1);
            return designate_element(container, cell, n);
        }
        ValuePlace place = container_place;
        if (!resolve_place_again(&place))  // the index expression may have moved it
            place.kind = VALUE_PTR_NONE;
        *converted = true;
        return convert_to_keyed_array(container, n, place);
    }
    case TYPE_KEYED: {
        int32_t i = find_pair(container, static_cast<uint32_t>(n), 0xFFFFFF);
        if (i < 0) {
            if (!create_on_assign) {
                clear_value_ptr();
                return VALUE_UNDEFINED;
            }
            i = append_pair(container, make_index_key(static_cast<uint32_t>(n)));
        }
        return designate_pair(container, i);
    }
    case TYPE_STRING: clear_value_ptr(); return string_character(container, n);
    default: raise_eval_error(ERR_BAD_INDEX_OPERAND);
    }
}

}  // namespace

ValueHandle lookup_hash_key(ValueHandle object, ValueHandle key)
{
    uint32_t id = value_type(key) == TYPE_STRING ? intern_text(string_text(key), string_length(key))
                                                 : key & VAR_NAME_MASK;
    return read_pair(object, id, VAR_NAME_MASK);
}

namespace {

// Holds an indexed container while its key is evaluated and read (which may reassign the
// variable that held it); on the way out a container that nothing else holds goes, and the
// value read outlives it.
struct ContainerHold {
    ValueHandle container;
    bool held;
    ValueHandle result = VALUE_UNDEFINED;
    bool done = false;
    bool converted = false;  // the container gave way to a keyed Array in its place
    explicit ContainerHold(ValueHandle c) : container(c), held(!is_immediate_type(value_type(c)))
    {
        if (held)
            add_ref(container);
    }
    ContainerHold(const ContainerHold&) = delete;
    ContainerHold& operator=(const ContainerHold&) = delete;
    ~ContainerHold()
    {
        if (!held)
            return;
        if (converted) {
            release_value(container);
            return;
        }
        if (ref_count(container) == 1) {
            // Nothing else holds the container: the value read leaves it first.
            if (done && (result & 0x0FFFFFFF) != (container & 0x0FFFFFFF)) {
                add_ref(result);
                release_value(container);
                drop_ref_keep(result);
                clear_value_ptr();
            } else if (!done) {
                release_value(container);
            } else {
                drop_ref_keep(container);
            }
            return;
        }
        drop_ref_keep(container);
    }
};

// Reads the held container at the evaluated key.
ValueHandle index_held_container(ContainerHold& hold, ValueHandle key, const ValuePlace& container_place)
{
    ValueHandle container = hold.container;
    int key_type = value_type(key);
    if (key_type == TYPE_STRING) {
        OperandGuard key_owner(key);
        uint32_t id = intern_text(string_text(key), string_length(key));
        hold.result = index_by_name(container, id);
    } else if (key_type == TYPE_NAME) {
        hold.result = index_by_name(container, key & VAR_NAME_MASK);
    } else if (key_type == TYPE_INTEGER) {
        int32_t n = integer_value(key);
        free_if_unreferenced(key);
        hold.result = index_by_integer(container, n, container_place, &hold.converted);
    } else {
        free_if_unreferenced(key);
        raise_eval_error(ERR_BAD_INDEX);
    }
    hold.done = true;
    return hold.result;
}

}  // namespace

namespace {

// The container held while the evaluated key reads it. Apart, so that the direct element
// read keeps a short frame.
[[gnu::noinline]] ValueHandle index_with_hold(ValueHandle container, ValueHandle key, const ValuePlace& container_place)
{
    ContainerHold hold(container);
    return index_held_container(hold, key, container_place);
}

// The container held while a key that may run code is evaluated, then read at that key.
[[gnu::noinline]] ValueHandle index_by_computed_key(ValueHandle container, ValueHandle key_operand,
                                                    const ValuePlace& container_place)
{
    ContainerHold hold(container);
    ValueHandle key;
    {
        CreateOnAssignScope no_create(0);  // only the container chain and this step create
        key = evaluate(key_operand);
    }
    return index_held_container(hold, key, container_place);
}

}  // namespace

// a[b]: the container first, then the key; the place of the element or member read is left
// in value_ptr.
ValueHandle index_operator(uint8_t* op)
{
    clear_value_ptr();
    ValueHandle container_operand = operation_operand(op, 0);
    ValueHandle key_operand = operation_operand(op, 1);  // both read with one count test
    ValueHandle container = evaluate_operand(container_operand);
    ValuePlace container_place = value_ptr;
    int key_operand_type = value_type(key_operand);
    if (key_operand_type != TYPE_NAME && key_operand_type != TYPE_INTEGER)
        return index_by_computed_key(container, key_operand, container_place);
    // A variable or constant key runs no code and changes no count, so holding the container
    // may start after it.
    ValueHandle key = evaluate_operand(key_operand);
    if (value_type(container) == TYPE_ARRAY && value_type(key) == TYPE_INTEGER) {
        // An element inside a dense Array that something holds: read without the hold, which
        // would end with the count as it was, save the trace it leaves.
        uint8_t* cell = cell_ptr(container);
        int32_t n = integer_value(key);
        if (n >= 0 && n < INDEX_LIMIT && n < array_count(cell) && (cell[0] >> 4) != 0) {
            free_if_unreferenced(key);
            leave_hold_trace_at(cell);
            return designate_element(container, cell, n);
        }
    }
    return index_with_hold(container, key, container_place);
}

namespace {

// The members of a container other than an Object's own: an Error's name and message, a
// length, a RegExp's properties.
[[gnu::noinline]] ValueHandle other_member(ValueHandle container, uint32_t id)
{
    OperandGuard container_owner(container);
    int type = value_type(container);
    ValueHandle result;
    if (type == TYPE_ERROR) {
        ErrorFields fields = error_fields(container);
        if (id == ID_NAME)
            result = make_string(fields.code, fields.code_length);
        else if (id == ID_MESSAGE)
            result = make_string(fields.message, fields.message_length);
        else
            raise_eval_error(ERR_BAD_MEMBER);
        clear_value_ptr();
        return result;
    }
    if (id == ID_LENGTH) {
        clear_value_ptr();
        switch (type) {
        case TYPE_NAME: {
            const char* text = name_text(container & VAR_NAME_MASK);
            return make_integer(static_cast<int32_t>(std::strlen(text)));
        }
        case TYPE_STRING: return make_integer(string_length(container));
        case TYPE_ARRAY:
        case TYPE_KEYED: return make_integer(array_count(container));
        case TYPE_OBJECT: return make_integer(object_count(container));
        default: return VALUE_UNDEFINED;
        }
    }
    if (type == TYPE_REGEXP) {
        // The getter sets value_ptr itself (lastIndex is a place of kind 5).
        const char* name = name_text(id);
        int32_t column = REGEXP_PROPERTY_TABLE ? find_method_column(*REGEXP_PROPERTY_TABLE, name) : -1;
        if (column < 0)
            raise_eval_error(ERR_BAD_REGEXP_PROPERTY);
        clear_value_ptr();
        MethodCall call{container, value_address(container), nullptr, 0, id};
        container_owner.take();
        // A temporary RegExp goes once its property is read, and with it the lastIndex place.
        return finish_read(container, REGEXP_PROPERTY_TABLE->handlers[column](call));
    }
    raise_eval_error(ERR_BAD_MEMBER);
}

}  // namespace

ValueHandle member_operator(uint8_t* op)
{
    clear_value_ptr();
    ValueHandle object_operand = operation_operand(op, 0);
    uint32_t id = operation_operand(op, 1) & VAR_NAME_MASK;  // both read with one count test
    ValueHandle container = evaluate_operand(object_operand);
    if (value_type(container) != TYPE_OBJECT || id == ID_LENGTH)
        return other_member(container, id);
    const uint8_t* cell = cell_ptr(container);
    if ((cell[0] >> 4) != 0)  // held: finding or adding a member changes no count, frees nothing
        return read_pair_in(container, object_pair_array(cell), id, VAR_NAME_MASK);
    OperandGuard container_owner(container);  // a member added to a temporary may raise
    ValueHandle result = read_pair_in(container, object_pair_array(cell), id, VAR_NAME_MASK);
    container_owner.take();
    return release_temporary_container(container, result);
}

void store_into_wordless_place(const ValuePlace& place, ValueHandle value)
{
    switch (place.kind) {
    case VALUE_PTR_NONE: return;
    case VALUE_PTR_LAST_INDEX:
        // The field holds a number: a value other than an Integer leaves it unchanged. The
        // field keeps no reference, so it is given back without freeing: the assignment still
        // returns the value, and a caller that does not must dispose of it.
        if (value_type(value) == TYPE_INTEGER)
            store_i32(place.base, integer_value(value));
        drop_ref_keep(value);
        return;
    default: raise_eval_error(ERR_BAD_VALUE_PLACE);
    }
}

bool resolve_place_again(ValuePlace* place)
{
    switch (place->kind) {
    case VALUE_PTR_LOCAL: return place->index <= locals.top;
    case VALUE_PTR_GLOBAL: return place->index <= globals.last;
    case VALUE_PTR_ELEMENT: {
        if (value_type(place->container) != TYPE_ARRAY)
            return false;
        const uint8_t* cell = cell_ptr(place->container);
        if (place->index >= array_count(cell))
            return false;
        place->elements = array_items(cell);
        place->base = storage_ptr(place->elements);
        return true;
    }
    case VALUE_PTR_PAIR: {
        int type = value_type(place->container);
        if (type != TYPE_OBJECT && type != TYPE_KEYED)
            return false;
        int32_t i = find_pair(place->container, place->key, 0xFFFFFFFF);
        if (i < 0)
            i = append_pair(place->container, place->key);
        place->index = i;
        place->base = pair_array(place->container).pairs;
        return true;
    }
    default: return true;
    }
}
