// The Object statics: the OBJECT_STATICS table, its handler array and Object.keys, which
// lists the keys of a dense Array, a keyed Array or an Object in a new dense Array.
#include <cstring>
#include <iterator>

#include "engine/values/array_building.h"
#include "builtins/builtin_tables.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"

namespace {

ValueHandle make_held_integer(int32_t n) { return add_ref(make_integer(n)); }

// A dense array gives its indices, a keyed array its keys (integer keys as Integers, names as
// themselves), an Object its keys' texts as Strings; anything else raises 2420.
ValueHandle object_keys(const MethodCall& call)
{
    ValueHandle x = call.args[0];
    int type = value_type(x);
    if (type != TYPE_ARRAY && type != TYPE_KEYED && type != TYPE_OBJECT)
        raise_eval_error(ERR_BAD_OBJECT_KEYS_ARGUMENT);
    const uint8_t* cell = cell_ptr(x);
    int32_t n = type == TYPE_OBJECT ? object_count(cell) : array_count(cell);
    StorageHandle pairs = type == TYPE_OBJECT ? object_pairs(cell) : keyed_pairs(cell);
    OperandGuard result(make_empty_array(n));  // a raise part way frees what is stored so far
    for (int32_t i = 0; i < n; i++) {
        if (type == TYPE_ARRAY) {
            append_element(result.value, make_held_integer(i));
            continue;
        }
        uint32_t key = pair_key(storage_ptr(pairs), i);
        if (type == TYPE_KEYED)
            append_element(result.value, value_type(key) == TYPE_INDEX_KEY
                                             ? make_held_integer(static_cast<int32_t>(key & 0xFFFFFF))
                                             : key);
        else {
            const char* text = name_text(key & 0xFFFFFF);
            append_element(result.value, add_ref(make_string(text, static_cast<int32_t>(std::strlen(text)))));
        }
    }
    return result.take();
}

// Fourteen-byte columns; handler i serves column i.
constexpr char OBJECT_STATIC_NAMES[] =
    "keys          "                    // 0
    "                      ";           // no method
constexpr uint8_t OBJECT_STATIC_COUNTS[] = {1};
constexpr uint8_t OBJECT_STATIC_MAXIMA[] = {1};  // 1 is no digit: no maximum
constexpr MethodHandler OBJECT_STATIC_HANDLERS[] = {object_keys};
static_assert(sizeof OBJECT_STATIC_NAMES - 1 == 36);

}  // namespace

const BuiltinMethodTable OBJECT_STATICS = {
    OBJECT_STATIC_NAMES, 14, OBJECT_STATIC_COUNTS, OBJECT_STATIC_MAXIMA, OBJECT_STATIC_HANDLERS,
    static_cast<int32_t>(std::size(OBJECT_STATIC_HANDLERS)), ERR_BAD_OBJECT_STATIC, ERR_OBJECT_STATIC_ARGUMENT_COUNT,
    ERR_OBJECT_STATIC_TOO_MANY_ARGUMENTS,
};
