// The methods of Object values (HASH): a function-valued member of the called name first,
// then the table of keys, toString, clear, delete, get, has, set and forEach. Member lookup
// and growth by assignment live with the member operators.
#include <cstring>
#include <iterator>

#include "engine/run/builtin_method_table.h"
#include "engine/run/calls.h"
#include "engine/values/array_building.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/values/global_variables.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/run/value_place.h"
#include "engine/values/value_text.h"

namespace {

constexpr int32_t TO_STRING_BUFFER = buffer_size(12288, 32);
constexpr int32_t FOR_EACH_PARAMETERS = 3;

// A reference held for the length of a method without ever freeing at the end: the
// dispatcher disposes of the receiver and the arguments afterwards, so a temporary among
// them must still be there for it.
struct KeepAlive {
    ValueHandle value;
    explicit KeepAlive(ValueHandle v) : value(add_ref(v)) {}
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;
    ~KeepAlive() { drop_ref_keep(value); }
};

// The pair list of an Object as it is now: the storage moves when the list grows, so it is
// read again after anything that may add members.
struct ObjectPairs {
    uint8_t* cell;
    uint8_t* pairs;
    int32_t count;
};

ObjectPairs current_pairs(ValueHandle object)
{
    uint8_t* cell = cell_ptr(object);
    return {cell, storage_ptr(object_pairs(cell)), object_count(cell)};
}


// The key word of a String (interned, so it stays a name for the rest of the run, found or
// not) or of a name value, which is its own key word. Any other kind raises 2425.
uint32_t hash_key_word(ValueHandle key)
{
    int type = value_type(key);
    if (type == TYPE_STRING)
        return intern_text(string_text(key), string_length(key));
    if (type != TYPE_NAME)
        raise_eval_error(ERR_BAD_HASH_KEY);
    return key;
}

// The index of the first pair whose key matches the key word on its low 28 bits, or -1.
int32_t find_member_pair(const ObjectPairs& list, uint32_t key_word)
{
    for (int32_t i = 0; i < list.count; i++)
        if ((pair_key(list.pairs, i) & VAR_NAME_MASK) == (key_word & VAR_NAME_MASK))
            return i;
    return -1;
}

ValueHandle make_key_string(uint32_t key)
{
    uint32_t id = key & VAR_NAME_MASK;
    return make_string(name_text(id), name_length(id));
}

// Writes one byte by hand: every append leaves at least 24 bytes free behind its text.
void put_mark(TextBuilder& text, char c) { text.text[text.used++] = c; }

ValueHandle hash_keys(const MethodCall& call);
ValueHandle hash_to_string(const MethodCall& call);
ValueHandle hash_clear(const MethodCall& call);
ValueHandle hash_delete(const MethodCall& call);
ValueHandle hash_get(const MethodCall& call);
ValueHandle hash_has(const MethodCall& call);
ValueHandle hash_set(const MethodCall& call);
ValueHandle hash_for_each(const MethodCall& call);

// Eight-byte columns; handler i serves column i. toString fills its column, so a name that
// runs on from it ("Stringclear") still selects it.
constexpr char HASH_METHOD_NAMES[] =
    "keys    "   // 0
    "toString"   // 1
    "clear   "   // 2
    "delete  "   // 3
    "get     "   // 4
    "has     "   // 5
    "set     "   // 6
    "forEach ";  // 7
constexpr MethodHandler HASH_HANDLERS[] = {
    hash_keys, hash_to_string, hash_clear, hash_delete, hash_get, hash_has, hash_set, hash_for_each,
};
constexpr uint8_t HASH_COUNTS[] = {0, 0, 0, 1, 1, 1, 2, '1'};
constexpr uint8_t HASH_MAXIMA[] = {'N', 'N', 'N', 'N', 'N', 'N', 'N', '2'};
static_assert(sizeof HASH_METHOD_NAMES - 1 == 8 * std::size(HASH_HANDLERS));
static_assert(std::size(HASH_COUNTS) == std::size(HASH_HANDLERS));
static_assert(std::size(HASH_MAXIMA) == std::size(HASH_HANDLERS));

constexpr BuiltinMethodTable HASH_METHODS = {
    HASH_METHOD_NAMES, 8, HASH_COUNTS, HASH_MAXIMA, HASH_HANDLERS, static_cast<int32_t>(std::size(HASH_HANDLERS)),
    ERR_BAD_HASH_METHOD, ERR_HASH_METHOD_ARGUMENT_COUNT, ERR_HASH_METHOD_TOO_MANY_ARGUMENTS,
};

// A new Array of new Strings, the keys in pair order, each held by the array.
ValueHandle hash_keys(const MethodCall& call)
{
    int32_t n = current_pairs(call.receiver).count;
    OperandGuard result(make_empty_array(n));  // a raise part way frees the strings made so far
    for (int32_t i = 0; i < n; i++) {
        append_element(result.value, add_ref(make_key_string(pair_key(current_pairs(call.receiver).pairs, i))));
    }
    return result.take();
}

// {key:value,...}: keys as plain names, values in their quoted forms.
ValueHandle hash_to_string(const MethodCall& call)
{
    char initial[TO_STRING_BUFFER];
    TextBuilder text(initial, sizeof initial);
    put_mark(text, '{');
    for (int32_t i = 0; i < current_pairs(call.receiver).count; i++) {
        ObjectPairs list = current_pairs(call.receiver);
        if (i > 0)
            put_mark(text, ',');
        append_value_text(make_handle(TYPE_NAME, pair_key(list.pairs, i) & VAR_NAME_MASK), text, 1);
        put_mark(text, ':');
        append_value_text(pair_value(list.pairs, i), text, 1);
    }
    put_mark(text, '}');
    return make_string(text.text, text.used);
}

// Releases every value once and empties the list; capacity and storage stay.
ValueHandle hash_clear(const MethodCall& call)
{
    ObjectPairs list = current_pairs(call.receiver);
    set_object_count(list.cell, 0);
    for (int32_t i = 0; i < list.count; i++)
        release_value(pair_value(list.pairs, i));
    return VALUE_UNDEFINED;
}

// Removes the member, the later pairs moving down one place: true, or false when absent.
ValueHandle hash_delete(const MethodCall& call)
{
    uint32_t key = hash_key_word(call.args[0]);
    ObjectPairs list = current_pairs(call.receiver);
    int32_t i = find_member_pair(list, key);
    if (i < 0)
        return VALUE_FALSE;
    ValueHandle removed = pair_value(list.pairs, i);
    std::memmove(list.pairs + 8 * i, list.pairs + 8 * (i + 1), static_cast<size_t>(8 * (list.count - i - 1)));
    set_object_count(list.cell, static_cast<uint16_t>(list.count - 1));
    release_value(removed);
    return VALUE_TRUE;
}

// The member's own value (no copy), or undefined.
ValueHandle hash_get(const MethodCall& call)
{
    uint32_t key = hash_key_word(call.args[0]);
    ObjectPairs list = current_pairs(call.receiver);
    int32_t i = find_member_pair(list, key);
    return i < 0 ? VALUE_UNDEFINED : pair_value(list.pairs, i);
}

ValueHandle hash_has(const MethodCall& call)
{
    uint32_t key = hash_key_word(call.args[0]);
    return find_member_pair(current_pairs(call.receiver), key) < 0 ? VALUE_FALSE : VALUE_TRUE;
}

// Replaces the member's value in its place, or appends the member (growing the list when
// full; 1400 past the 16-bit capacity). The result is the value, now held by the object.
ValueHandle hash_set(const MethodCall& call)
{
    ValueHandle key = make_handle(TYPE_NAME, hash_key_word(call.args[0]));
    ValueHandle value = call.args[1];
    {
        CreateOnAssignScope create(1);
        lookup_hash_key(call.receiver, key);
    }
    ValuePlace place = value_ptr;
    clear_value_ptr();  // a method's result is no place to assign to
    store_into_place(place, add_ref(value));
    return value;
}

// Refuses what is not a Function of exactly three parameters without defaults.
void check_for_each_function(ValueHandle function)
{
    if (value_type(function) != TYPE_FUNCTION || function_parameter_count(function) != FOR_EACH_PARAMETERS)
        raise_eval_error(ERR_FOR_EACH_ARGUMENT_COUNT);
    const uint8_t* names = storage_ptr(function_names(function));
    static constexpr ErrorId DEFAULT_ERRORS[FOR_EACH_PARAMETERS] = {
        ERR_FOR_EACH_VALUE_DEFAULT, ERR_FOR_EACH_KEY_DEFAULT, ERR_FOR_EACH_OBJECT_DEFAULT};
    for (int32_t i = 0; i < FOR_EACH_PARAMETERS; i++)
        if (value_type(load_u32(names + 4 * i)) == TYPE_OPERATION)
            raise_eval_row(DEFAULT_ERRORS[i]);
}

// Calls fn(value, key, object) with `this` = thisArg once per pair, pair i read from the
// list as it is when its turn comes: members the callback adds are visited, members it
// removes are not. The function, thisArg and the object are held for the whole loop, and
// each call holds the value it was given, so a callback that raises, reassigns or empties
// the object leaves nothing dangling.
ValueHandle hash_for_each(const MethodCall& call)
{
    ValueHandle function = call.args[0];
    check_for_each_function(function);
    ValueHandle this_value = call.argc > 1 ? call.args[1] : VALUE_UNDEFINED;
    KeepAlive function_hold(function);
    KeepAlive this_hold(this_value);
    for (int32_t i = 0; i < current_pairs(call.receiver).count; i++) {
        ObjectPairs list = current_pairs(call.receiver);
        ValueHandle key = make_key_string(pair_key(list.pairs, i));  // may raise: nothing held yet
        ValueHandle args[FOR_EACH_PARAMETERS] = {add_ref(pair_value(list.pairs, i)), add_ref(key), add_ref(call.receiver)};
        free_if_unreferenced(call_script_method(function, args, FOR_EACH_PARAMETERS, this_value));
    }
    return VALUE_UNDEFINED;
}

// A member holding a Function, called as a method with `this` bound to the object; the
// call takes a reference on each argument.
ValueHandle call_function_value(ValueHandle function, const ValueHandle* values, int32_t count, ValueHandle this_value)
{
    ValueHandle args[255];
    for (int32_t i = 0; i < count; i++)
        args[i] = add_ref(values[i]);
#if SCRIPTRUN_DEBUGGER
    const DebugCallSite site{DEBUG_CALL_MEMBER, NO_DEBUG_NAME, running_module, running_position};
    if (debugger_attached)
        next_call_site = &site;
#endif
    return call_script_method(function, args, count, this_value);
}

}  // namespace

// A member of the method's name wins when it holds a Function; a member holding anything
// else does not hide the built-in method of that name.
ValueHandle call_hash_method(ValueHandle receiver, uint32_t method_id, const char* method_name,
                             const ValueHandle* args, int32_t argc)
{
    KeepAlive receiver_hold(receiver);
    ObjectPairs list = current_pairs(receiver);
    int32_t i = find_member_pair(list, method_id);
    if (i >= 0 && value_type(pair_value(list.pairs, i)) == TYPE_FUNCTION)
        return call_function_value(pair_value(list.pairs, i), args, argc, receiver);
    int32_t column = check_method_call(HASH_METHODS, method_name, argc);
    MethodCall call{receiver, cell_ptr(receiver), args, argc, method_id};
    return HASH_HANDLERS[column](call);
}
