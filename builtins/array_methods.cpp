// The Array methods: the method-name table that dense and keyed arrays share, their two
// handler columns and the handlers, with the cores that serve both kinds. sort is in
// array_sort.cpp, the one-level copy that slice and copyWithin store in shallow_copy.cpp.
#include "builtins/array_methods.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "builtins/array_sort.h"
#include "builtins/shallow_copy.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/value_text.h"

namespace {

// The handlers, defined below the tables.
ValueHandle array_concat(const MethodCall& call);
ValueHandle array_keys(const MethodCall& call);
ValueHandle array_reverse(const MethodCall& call);
ValueHandle array_index_of(const MethodCall& call);
ValueHandle array_last_index_of(const MethodCall& call);
ValueHandle array_join(const MethodCall& call);
ValueHandle array_pop(const MethodCall& call);
ValueHandle array_push(const MethodCall& call);
ValueHandle array_slice(const MethodCall& call);
ValueHandle array_to_string(const MethodCall& call);
ValueHandle array_shift(const MethodCall& call);
ValueHandle array_unshift(const MethodCall& call);
ValueHandle array_copy_within(const MethodCall& call);
ValueHandle array_fill(const MethodCall& call);
ValueHandle array_includes(const MethodCall& call);
ValueHandle array_splice(const MethodCall& call);
ValueHandle keyed_array_concat(const MethodCall& call);
ValueHandle keyed_array_keys(const MethodCall& call);
ValueHandle keyed_array_index_of(const MethodCall& call);
ValueHandle keyed_array_last_index_of(const MethodCall& call);
ValueHandle keyed_array_join(const MethodCall& call);
ValueHandle keyed_array_pop(const MethodCall& call);
ValueHandle keyed_array_push(const MethodCall& call);
ValueHandle keyed_array_to_string(const MethodCall& call);
ValueHandle keyed_array_shift(const MethodCall& call);
ValueHandle keyed_array_unshift(const MethodCall& call);

// Twelve-byte columns; handler i serves column i. Counts: below 10 exact, a digit the
// minimum; maxima: a digit, or N for none.
constexpr char ARRAY_METHOD_NAMES[] =
    "concat      "   // 0
    "keys        "   // 1
    "reverse     "   // 2
    "indexOf     "   // 3
    "lastIndexOf "   // 4
    "join        "   // 5
    "pop         "   // 6
    "push        "   // 7
    "slice       "   // 8
    "toString    "   // 9
    "shift       "   // 10
    "unshift     "   // 11
    "copyWithin  "   // 12
    "fill        "   // 13
    "includes    "   // 14
    "sort        "   // 15
    "splice      ";  // 16
constexpr uint8_t ARRAY_METHOD_COUNTS[] = {
    '1', 0, 0, '1', '1', '0', 0, '1', '0', 0, 0, '1', '1', '1', '1', '0', '1',
};
constexpr uint8_t ARRAY_METHOD_MAXIMA[] = {
    'N', 'N', 'N', '2', '2', '1', 'N', 'N', '2', 'N', 'N', 'N', '3', '3', '2', '1', 'N',
};
constexpr MethodHandler ARRAY_HANDLERS[] = {
    array_concat, array_keys, array_reverse, array_index_of, array_last_index_of, array_join,
    array_pop, array_push, array_slice, array_to_string, array_shift, array_unshift,
    array_copy_within, array_fill, array_includes, array_sort, array_splice,
};
// A null entry: the method does not exist for keyed arrays (2565 after the count checks).
constexpr MethodHandler KEYED_ARRAY_HANDLERS[] = {
    keyed_array_concat, keyed_array_keys, nullptr, keyed_array_index_of, keyed_array_last_index_of,
    keyed_array_join, keyed_array_pop, keyed_array_push, nullptr, keyed_array_to_string,
    keyed_array_shift, keyed_array_unshift, nullptr, nullptr, nullptr, nullptr, nullptr,
};
constexpr int32_t ARRAY_METHOD_COUNT = static_cast<int32_t>(std::size(ARRAY_HANDLERS));
static_assert(sizeof ARRAY_METHOD_NAMES - 1 == 12 * std::size(ARRAY_HANDLERS));
static_assert(std::size(ARRAY_METHOD_COUNTS) == std::size(ARRAY_HANDLERS));
static_assert(std::size(ARRAY_METHOD_MAXIMA) == std::size(ARRAY_HANDLERS));
static_assert(std::size(KEYED_ARRAY_HANDLERS) == std::size(ARRAY_HANDLERS));

}  // namespace

const BuiltinMethodTable ARRAY_METHODS = {
    ARRAY_METHOD_NAMES, 12, ARRAY_METHOD_COUNTS, ARRAY_METHOD_MAXIMA, ARRAY_HANDLERS, ARRAY_METHOD_COUNT,
    ERR_UNKNOWN_ARRAY_METHOD, ERR_ARRAY_METHOD_ARGUMENT_COUNT, ERR_ARRAY_METHOD_TOO_MANY_ARGUMENTS,
};
const BuiltinMethodTable KEYED_ARRAY_METHODS = {
    ARRAY_METHOD_NAMES, 12, ARRAY_METHOD_COUNTS, ARRAY_METHOD_MAXIMA, KEYED_ARRAY_HANDLERS, ARRAY_METHOD_COUNT,
    ERR_UNKNOWN_KEYED_ARRAY_METHOD, ERR_KEYED_ARRAY_METHOD_ARGUMENT_COUNT, ERR_KEYED_ARRAY_METHOD_TOO_MANY_ARGUMENTS,
};

namespace {

constexpr int32_t LIST_SLACK = 10;                          // room beyond the count of a new or grown list
constexpr int64_t ITEM_LIMIT = INT32_MAX / 8 - LIST_SLACK;  // storage sizes are 32-bit byte counts
constexpr int64_t NO_LIMIT = INT64_MAX;
constexpr int32_t INDEX_KEY_LIMIT = 0xFFFFFF;               // index keys hold 24 bits
constexpr int32_t JOIN_BUFFER_BYTES = buffer_size(12288, 32);
constexpr int32_t JOIN_GROWTH = buffer_size(10244, 16);

// The element accessor the shared cores read: element i of a dense array, whose index is i,
// or the value of pair i of a keyed array, whose index is its key number (a name key's id).
struct ElementList {
    const uint8_t* items;
    int32_t count;
    bool keyed;
    ValueHandle value(int32_t i) const { return keyed ? pair_value(items, i) : load_u32(items + 4 * i); }
    int64_t index(int32_t i) const { return keyed ? pair_key(items, i) & 0xFFFFFF : i; }
};

ElementList element_list(ValueHandle list)
{
    return {array_item_words(list), array_count(list), value_type(list) == TYPE_KEYED};
}

// A new dense array being filled: a temporary with room for n elements and ten more, freed
// with what it holds so far when a raise stops the filling.
class NewArray {
public:
    explicit NewArray(int64_t n)
    {
        if (n > ITEM_LIMIT)
            raise_no_memory();
        int32_t capacity = static_cast<int32_t>(n) + LIST_SLACK;
        uint8_t* cell = alloc_cell(TYPE_ARRAY, &handle_, 0);
        set_array_capacity(cell, capacity);
        try {
            uint8_t* items;
            set_array_items(handle_, alloc_storage(4 * capacity, &items));
        } catch (...) {
            free_cell(handle_);
            throw;
        }
    }
    NewArray(const NewArray&) = delete;
    NewArray& operator=(const NewArray&) = delete;
    ~NewArray()
    {
        if (handle_ != VALUE_UNDEFINED)
            free_if_unreferenced(handle_);
    }
    // Appends a value whose reference the array takes over.
    void append(ValueHandle value)
    {
        int32_t n = array_count(handle_);
        store_u32(array_item_words(handle_) + 4 * n, value);
        set_array_count(handle_, n + 1);
    }
    uint8_t* items() { return array_item_words(handle_); }
    void set_count(int32_t n) { set_array_count(handle_, n); }
    ValueHandle finish()
    {
        ValueHandle handle = handle_;
        handle_ = VALUE_UNDEFINED;
        return handle;
    }

private:
    ValueHandle handle_ = VALUE_UNDEFINED;
};

// Keeps a receiver alive while its elements are released (one of them may hold the only
// other reference to it); a temporary receiver stays a temporary for the caller to dispose of.
struct ReceiverHold {
    ValueHandle value;
    explicit ReceiverHold(ValueHandle v) : value(add_ref(v)) {}
    ReceiverHold(const ReceiverHold&) = delete;
    ReceiverHold& operator=(const ReceiverHold&) = delete;
    ~ReceiverHold() { drop_ref_keep(value); }
};

// Whether a list's storage already holds capacity items of item_bytes.
bool storage_holds(StorageHandle storage, int32_t capacity, int32_t item_bytes)
{
    return storage_room(storage) >= static_cast<int64_t>(capacity) * item_bytes;
}

// Storage for a list whose capacity becomes capacity items: the storage holds half as many
// again, so that a list grown one step at a time moves only every so often, while the
// recorded capacity (which decides when an index write stays in place) keeps its rule.
StorageHandle alloc_list_storage(int32_t capacity, int32_t item_bytes, uint8_t** items)
{
    int64_t room = std::min<int64_t>(static_cast<int64_t>(capacity) + capacity / 2, ITEM_LIMIT + LIST_SLACK);
    return alloc_storage(static_cast<int32_t>(room) * item_bytes, items);
}

// Room for needed items of item_bytes: beyond the capacity it becomes needed + 10 items, the
// list moving to new storage (the kept items copied) only when its storage has no room.
uint8_t* reserve_items(ValueHandle list, int64_t needed, int32_t item_bytes)
{
    if (needed > ITEM_LIMIT)
        raise_no_memory();
    if (needed <= array_capacity(list))
        return array_item_words(list);
    int32_t capacity = static_cast<int32_t>(needed) + LIST_SLACK;
    StorageHandle old = array_items(list);
    if (storage_holds(old, capacity, item_bytes)) {
        set_array_capacity(list, capacity);
        return array_item_words(list);
    }
    uint8_t* items;
    StorageHandle storage = alloc_list_storage(capacity, item_bytes, &items);
    std::memcpy(items, storage_ptr(old), static_cast<size_t>(array_count(list)) * item_bytes);
    free_storage(old);
    uint8_t* cell = cell_ptr(list);
    set_array_items(cell, storage);
    set_array_capacity(cell, capacity);
    return items;
}

// A position argument normalised against the length n: from the end when negative (at
// least 0), n when past the last element.
int32_t position_argument(ValueHandle value, int32_t n)
{
    if (value_type(value) != TYPE_INTEGER)
        raise_eval_error(ERR_POSITION_NOT_INTEGER);
    int32_t p = integer_value(value);
    if (p < 0)
        return n + p < 0 ? 0 : n + p;
    return p > n - 1 ? n : p;
}

// A keyed array's fromIndex: a negative one counts back from the last pair's key + 1.
int64_t keyed_position_argument(ElementList list, ValueHandle value)
{
    if (value_type(value) != TYPE_INTEGER)
        raise_eval_error(ERR_POSITION_NOT_INTEGER);
    int64_t p = integer_value(value);
    if (p >= 0 || list.count == 0)
        return p < 0 ? 0 : p;
    int64_t q = list.index(list.count - 1) + 1 + p;
    return q < 0 ? 0 : q;
}

bool is_search_kind(ValueHandle value)
{
    int type = value_type(value);
    return type == TYPE_INTEGER || type == TYPE_DOUBLE || type == TYPE_STRING;
}

double number_of(ValueHandle value)
{
    return value_type(value) == TYPE_INTEGER ? integer_value(value) : double_value(value);
}

enum class StringMatch { SAME_BYTES, UP_TO_NUL };

// Numbers equal numbers by value, Strings equal Strings by bytes; nothing else matches.
bool search_matches(ValueHandle wanted, ValueHandle element, StringMatch rule)
{
    int type = value_type(element);
    if (value_type(wanted) == TYPE_STRING) {
        if (type != TYPE_STRING)
            return false;
        if (rule == StringMatch::UP_TO_NUL)
            return std::strcmp(string_text(wanted), string_text(element)) == 0;
        int32_t n = string_length(wanted);
        return n == string_length(element) && std::memcmp(string_text(wanted), string_text(element), n) == 0;
    }
    if (type != TYPE_INTEGER && type != TYPE_DOUBLE)
        return false;
    return number_of(wanted) == number_of(element);
}

// The index of the first element from index `from` on that equals wanted, or -1.
int64_t search_array_forward(ElementList list, ValueHandle wanted, int64_t from)
{
    for (int32_t i = 0; i < list.count; i++)
        if (list.index(i) >= from && search_matches(wanted, list.value(i), StringMatch::SAME_BYTES))
            return list.index(i);
    return -1;
}

// The index of the last element at or below index `limit` that equals wanted, or -1.
int64_t search_array_backward(ElementList list, ValueHandle wanted, int64_t limit)
{
    for (int32_t i = list.count - 1; i >= 0; i--)
        if (list.index(i) <= limit && search_matches(wanted, list.value(i), StringMatch::SAME_BYTES))
            return list.index(i);
    return -1;
}

// A new dense array of the receiver's elements and then every argument's (pair values of
// keyed ones), each with a reference.
ValueHandle concat_arrays(ValueHandle receiver, const MethodCall& call)
{
    int64_t total = array_count(receiver);
    for (int32_t a = 0; a < call.argc; a++) {
        int type = value_type(call.args[a]);
        if (type != TYPE_ARRAY && type != TYPE_KEYED)
            raise_eval_error(ERR_BAD_CONCAT_ARGUMENT);
        total += array_count(call.args[a]);
    }
    NewArray result(total);
    for (int32_t a = -1; a < call.argc; a++) {
        ElementList list = element_list(a < 0 ? receiver : call.args[a]);
        for (int32_t i = 0; i < list.count; i++)
            result.append(add_ref(list.value(i)));
    }
    return result.finish();
}

// Appends n bytes, growing the buffer when the text would come within reserve + 4 bytes of
// its end, or within 24 bytes after the n bytes.
void append_bytes(TextBuilder& buffer, const char* bytes, int32_t n, int32_t reserve)
{
    int64_t room = std::max(static_cast<int64_t>(n) + 24, static_cast<int64_t>(reserve) + 4);
    text_builder_reserve(buffer, room - 2, JOIN_GROWTH);  // the builder keeps two bytes itself
    std::memcpy(buffer.text + buffer.used, bytes, static_cast<size_t>(n));
    buffer.used += n;
}

// The elements' texts (strings bare, containers bracketed) with the separator between them.
ValueHandle join_array_values(ElementList list, const char* separator, int32_t separator_length)
{
    char initial[JOIN_BUFFER_BYTES];
    TextBuilder text(initial, sizeof initial);
    for (int32_t i = 0; i < list.count; i++) {
        append_bytes(text, separator, i > 0 ? separator_length : 0, separator_length);
        append_value_text(list.value(i), text, 0);
    }
    return make_string(text.text, text.used);
}

ValueHandle join_receiver(const MethodCall& call)
{
    if (call.argc == 0)
        return join_array_values(element_list(call.receiver), ",", 1);
    ValueHandle separator = call.args[0];
    if (value_type(separator) != TYPE_STRING)
        raise_eval_error(ERR_BAD_JOIN_RECEIVER);
    return join_array_values(element_list(call.receiver), string_text(separator), string_length(separator));
}

// "[" and the elements (or key:value pairs) as value text writes them unquoted, then "]".
ValueHandle list_text(ValueHandle list)
{
    char initial[JOIN_BUFFER_BYTES];
    TextBuilder text(initial, sizeof initial);
    append_value_text(list, text, 0);
    return make_string(text.text, text.used);
}

// The largest integer key of a keyed array, -1 when it has none.
int64_t largest_integer_key(ElementList list)
{
    int64_t largest = -1;
    for (int32_t i = 0; i < list.count; i++)
        if (value_type(load_u32(list.items + 8 * i)) == TYPE_INDEX_KEY && list.index(i) > largest)
            largest = list.index(i);
    return largest;
}

// The removed element of pop and shift: the array's reference is given up, so that a value
// nothing else holds leaves as a temporary.
ValueHandle hand_out_element(ValueHandle value)
{
    drop_ref_keep(value);
    return value;
}

ValueHandle array_concat(const MethodCall& call) { return concat_arrays(call.receiver, call); }

ValueHandle keyed_array_concat(const MethodCall& call) { return concat_arrays(call.receiver, call); }

ValueHandle array_keys(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    NewArray result(n);
    for (int32_t i = 0; i < n; i++)
        result.append(add_ref(make_integer(i)));
    return result.finish();
}

// Integer keys become Integers, name keys stand as the names themselves.
ValueHandle keyed_array_keys(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    NewArray result(n);
    for (int32_t i = 0; i < n; i++) {
        uint32_t key = pair_key(array_item_words(call.receiver), i);
        result.append(value_type(key) == TYPE_INDEX_KEY ? add_ref(make_integer(key & 0xFFFFFF)) : key);
    }
    return result.finish();
}

ValueHandle array_reverse(const MethodCall& call)
{
    uint8_t* items = array_item_words(call.receiver);
    int32_t n = array_count(call.receiver);
    for (int32_t i = 0; i < n / 2; i++) {
        uint32_t first = load_u32(items + 4 * i);
        store_u32(items + 4 * i, load_u32(items + 4 * (n - 1 - i)));
        store_u32(items + 4 * (n - 1 - i), first);
    }
    return call.receiver;
}

ValueHandle array_index_of(const MethodCall& call)
{
    if (!is_search_kind(call.args[0]))
        raise_eval_error(ERR_BAD_INDEX_OF_ARGUMENT);
    int32_t from = call.argc > 1 ? position_argument(call.args[1], array_count(call.receiver)) : 0;
    return make_integer(static_cast<int32_t>(search_array_forward(element_list(call.receiver), call.args[0], from)));
}

ValueHandle keyed_array_index_of(const MethodCall& call)
{
    if (!is_search_kind(call.args[0]))
        raise_eval_error(ERR_BAD_INDEX_OF_ARGUMENT);
    ElementList list = element_list(call.receiver);
    int64_t from = call.argc > 1 ? keyed_position_argument(list, call.args[1]) : 0;
    return make_integer(static_cast<int32_t>(search_array_forward(list, call.args[0], from)));
}

ValueHandle array_last_index_of(const MethodCall& call)
{
    if (!is_search_kind(call.args[0]))
        raise_eval_error(ERR_BAD_LAST_INDEX_OF_ARGUMENT);
    int64_t limit = call.argc > 1 ? position_argument(call.args[1], array_count(call.receiver)) : NO_LIMIT;
    return make_integer(static_cast<int32_t>(search_array_backward(element_list(call.receiver), call.args[0], limit)));
}

ValueHandle keyed_array_last_index_of(const MethodCall& call)
{
    if (!is_search_kind(call.args[0]))
        raise_eval_error(ERR_BAD_LAST_INDEX_OF_ARGUMENT);
    ElementList list = element_list(call.receiver);
    int64_t limit = call.argc > 1 ? keyed_position_argument(list, call.args[1]) : NO_LIMIT;
    return make_integer(static_cast<int32_t>(search_array_backward(list, call.args[0], limit)));
}

ValueHandle array_join(const MethodCall& call) { return join_receiver(call); }

ValueHandle keyed_array_join(const MethodCall& call) { return join_receiver(call); }

ValueHandle array_pop(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    if (n == 0)
        return VALUE_UNDEFINED;
    ValueHandle value = load_u32(array_item_words(call.receiver) + 4 * (n - 1));
    set_array_count(call.receiver, n - 1);
    return hand_out_element(value);
}

ValueHandle keyed_array_pop(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    if (n == 0)
        return VALUE_UNDEFINED;
    ValueHandle value = pair_value(array_item_words(call.receiver), n - 1);
    set_array_count(call.receiver, n - 1);
    return hand_out_element(value);
}

ValueHandle array_push(const MethodCall& call)
{
    uint8_t* cell = cell_ptr(call.receiver);
    int32_t n = array_count(cell);
    int64_t needed = static_cast<int64_t>(n) + call.argc;
    // Within the capacity (and the item limit) reserve_items leaves the items where they are.
    uint8_t* items = needed <= array_capacity(cell) && needed <= ITEM_LIMIT ? storage_ptr(array_items(cell))
                                                                           : reserve_items(call.receiver, needed, 4);
    for (int32_t i = 0; i < call.argc; i++)
        store_u32(items + 4 * (n + i), add_ref(call.args[i]));
    set_array_count(call.receiver, n + call.argc);
    return make_integer(n + call.argc);
}

// The values take the integer keys after the largest one present.
ValueHandle keyed_array_push(const MethodCall& call)
{
    ElementList list = element_list(call.receiver);
    int64_t first_key = largest_integer_key(list) + 1;
    if (first_key + call.argc - 1 > INDEX_KEY_LIMIT)
        raise_eval_error(ERR_INDEX_OUT_OF_RANGE);
    uint8_t* pairs = reserve_items(call.receiver, static_cast<int64_t>(list.count) + call.argc, 8);
    for (int32_t i = 0; i < call.argc; i++) {
        set_pair_key(pairs, list.count + i, make_index_key(static_cast<uint32_t>(first_key + i)));
        set_pair_value(pairs, list.count + i, add_ref(call.args[i]));
    }
    set_array_count(call.receiver, list.count + call.argc);
    return make_integer(list.count + call.argc);
}

ValueHandle array_slice(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    int32_t begin = call.argc > 0 ? position_argument(call.args[0], n) : 0;
    int32_t end = call.argc > 1 ? position_argument(call.args[1], n) : n;
    NewArray result(end > begin ? end - begin : 0);
    for (int32_t i = begin; i < end; i++)
        result.append(shallow_copy_value(load_u32(array_item_words(call.receiver) + 4 * i)));
    return result.finish();
}

ValueHandle array_to_string(const MethodCall& call) { return list_text(call.receiver); }

ValueHandle keyed_array_to_string(const MethodCall& call) { return list_text(call.receiver); }

ValueHandle array_shift(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    if (n == 0)
        return VALUE_UNDEFINED;
    uint8_t* items = array_item_words(call.receiver);
    ValueHandle value = load_u32(items);
    std::memmove(items, items + 4, 4 * static_cast<size_t>(n - 1));
    set_array_count(call.receiver, n - 1);
    return hand_out_element(value);
}

// The remaining pairs keep their keys.
ValueHandle keyed_array_shift(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    if (n == 0)
        return VALUE_UNDEFINED;
    uint8_t* pairs = array_item_words(call.receiver);
    ValueHandle value = pair_value(pairs, 0);
    std::memmove(pairs, pairs + 8, 8 * static_cast<size_t>(n - 1));
    set_array_count(call.receiver, n - 1);
    return hand_out_element(value);
}

// The values go first, in argument order; grown storage is taken before anything moves.
ValueHandle array_unshift(const MethodCall& call)
{
    ValueHandle array = call.receiver;
    int32_t n = array_count(array);
    int32_t k = call.argc;
    int64_t total = static_cast<int64_t>(n) + k;
    if (total > ITEM_LIMIT)
        raise_no_memory();
    uint8_t* items = array_item_words(array);
    int32_t capacity = static_cast<int32_t>(total) + LIST_SLACK;
    if (total > array_capacity(array) && !storage_holds(array_items(array), capacity, 4)) {
        uint8_t* grown;
        StorageHandle storage = alloc_list_storage(capacity, 4, &grown);
        std::memcpy(grown + 4 * k, array_item_words(array), 4 * static_cast<size_t>(n));
        free_storage(array_items(array));
        set_array_items(array, storage);
        set_array_capacity(array, capacity);
        items = grown;
    } else {
        std::memmove(items + 4 * k, items, 4 * static_cast<size_t>(n));
        if (total > array_capacity(array))
            set_array_capacity(array, capacity);
    }
    for (int32_t i = 0; i < k; i++)
        store_u32(items + 4 * i, add_ref(call.args[i]));
    set_array_count(array, static_cast<int32_t>(total));
    return make_integer(static_cast<int32_t>(total));
}

// The pairs move up and their integer keys grow by the count of new values, which take the
// keys 0 onwards.
ValueHandle keyed_array_unshift(const MethodCall& call)
{
    ValueHandle keyed = call.receiver;
    int32_t k = call.argc;
    ElementList list = element_list(keyed);
    if (largest_integer_key(list) + k > INDEX_KEY_LIMIT)
        raise_eval_error(ERR_INDEX_OUT_OF_RANGE);
    int32_t n = list.count;
    uint8_t* pairs = reserve_items(keyed, static_cast<int64_t>(n) + k, 8);
    std::memmove(pairs + 8 * k, pairs, 8 * static_cast<size_t>(n));
    for (int32_t i = k; i < n + k; i++) {
        uint32_t key = pair_key(pairs, i);
        if (value_type(key) == TYPE_INDEX_KEY)
            set_pair_key(pairs, i, make_index_key((key & 0xFFFFFF) + static_cast<uint32_t>(k)));
    }
    for (int32_t i = 0; i < k; i++) {
        set_pair_key(pairs, i, make_index_key(static_cast<uint32_t>(i)));
        set_pair_value(pairs, i, add_ref(call.args[i]));
    }
    set_array_count(keyed, n + k);
    return make_integer(n + k);
}

// Copies of elements taken before any of them is stored: a raise while copying releases them.
struct CopyBatch {
    std::vector<ValueHandle> copies;
    CopyBatch() = default;
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;
    ~CopyBatch()
    {
        for (ValueHandle copy : copies)
            release_value(copy);
    }
};

// Each position from target on receives a one-level copy of the element that stood at the
// matching position from start on before the call.
ValueHandle array_copy_within(const MethodCall& call)
{
    ValueHandle array = call.receiver;
    int32_t n = array_count(array);
    int32_t target = position_argument(call.args[0], n);
    int32_t start = call.argc > 1 ? position_argument(call.args[1], n) : 0;
    int32_t end = call.argc > 2 ? position_argument(call.args[2], n) : n;
    int32_t m = end - start < n - target ? end - start : n - target;
    CopyBatch batch;
    if (m > 0)
        batch.copies.reserve(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; i++)
        batch.copies.push_back(shallow_copy_value(load_u32(array_item_words(array) + 4 * (start + i))));
    ReceiverHold hold(array);
    for (int32_t i = 0; i < m; i++) {
        uint8_t* slot = array_item_words(array) + 4 * (target + i);
        ValueHandle old = load_u32(slot);
        store_u32(slot, batch.copies[i]);
        batch.copies[i] = VALUE_UNDEFINED;
        release_value(old);
    }
    return array;
}

// Every slot in the range holds the same handle; its reference is taken before the old
// element goes.
ValueHandle array_fill(const MethodCall& call)
{
    ValueHandle array = call.receiver;
    int32_t n = array_count(array);
    int32_t start = call.argc > 1 ? position_argument(call.args[1], n) : 0;
    int32_t end = call.argc > 2 ? position_argument(call.args[2], n) : n;
    ReceiverHold hold(array);
    for (int32_t i = start; i < end; i++) {
        uint8_t* slot = array_item_words(array) + 4 * i;
        ValueHandle old = load_u32(slot);
        store_u32(slot, add_ref(call.args[0]));
        release_value(old);
    }
    return array;
}

// Strings compare up to the first NUL; a value of another kind is never found.
ValueHandle array_includes(const MethodCall& call)
{
    int32_t n = array_count(call.receiver);
    if (n == 0)
        return VALUE_FALSE;
    int32_t from = call.argc > 1 ? position_argument(call.args[1], n) : 0;
    if (!is_search_kind(call.args[0]))
        return VALUE_FALSE;
    for (int32_t i = from; i < n; i++)
        if (search_matches(call.args[0], load_u32(array_item_words(call.receiver) + 4 * i), StringMatch::UP_TO_NUL))
            return VALUE_TRUE;
    return VALUE_FALSE;
}

// With one argument the elements from start on are removed; with more, deleteCount of them
// are replaced by the items. Every allocation comes before the first element moves.
ValueHandle array_splice(const MethodCall& call)
{
    ValueHandle array = call.receiver;
    int32_t n = array_count(array);
    int32_t start = position_argument(call.args[0], n);
    int32_t m = n - start;
    int32_t k = 0;
    if (call.argc > 1) {
        if (value_type(call.args[1]) != TYPE_INTEGER)
            raise_eval_error(ERR_SPLICE_NOT_INTEGER);
        int32_t wanted = integer_value(call.args[1]);
        m = wanted <= 0 ? 0 : wanted < n - start ? wanted : n - start;
        k = call.argc - 2;
        if (m == 0 && k == 0)
            raise_eval_error(ERR_SPLICE_CHANGES_NOTHING);
    }
    int64_t total = static_cast<int64_t>(n) - m + k;
    if (total > ITEM_LIMIT)
        raise_no_memory();
    NewArray removed(m);
    uint8_t* items = array_item_words(array);
    uint8_t* target = items;
    StorageHandle grown = 0;
    int32_t capacity = static_cast<int32_t>(total) + LIST_SLACK;
    bool beyond_capacity = total > array_capacity(array);
    if (beyond_capacity && !storage_holds(array_items(array), capacity, 4))
        grown = alloc_list_storage(capacity, 4, &target);
    std::memcpy(removed.items(), items + 4 * start, 4 * static_cast<size_t>(m));
    removed.set_count(m);
    if (grown != 0)
        std::memcpy(target, items, 4 * static_cast<size_t>(start));
    std::memmove(target + 4 * (start + k), items + 4 * (start + m), 4 * static_cast<size_t>(n - start - m));
    for (int32_t i = 0; i < k; i++)
        store_u32(target + 4 * (start + i), add_ref(call.args[2 + i]));
    if (grown != 0) {
        free_storage(array_items(array));
        set_array_items(array, grown);
    }
    if (beyond_capacity)
        set_array_capacity(array, capacity);
    set_array_count(array, static_cast<int32_t>(total));
    return removed.finish();
}

}  // namespace
