// check_request_entry_call: a walk over the compiled entry call that accepts only the
// forms whose evaluation runs no code: literals and name lookups.
#include "host/entry_call_limits.h"

#include <string_view>

#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/global_variables.h"
#include "engine/values/name_table.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"

namespace {

[[noreturn]] void refuse(ValueHandle call, const char* text)
{
    release_value(call);
    raise_eval_error(ERR_BAD_ENTRY_CALL_FORMAT, make_snippet(text, 120));
}

bool is_operation(ValueHandle h, int opcode)
{
    return value_type(h) == TYPE_OPERATION && operation_opcode(cell_ptr(h)) == opcode;
}

// Whether some top-level statement assigns a function to the name: what a module's
// `function name(...) {...}` compiles to. The predefined names are never callees: the call
// of some of them (Number, String, Date) is the built-in one whatever they hold.
bool is_module_function(uint32_t name, const HandleList& top_level)
{
    if (name < PREDEFINED_NAME_COUNT)
        return false;
    for (int32_t i = 0; i < top_level.count; i++) {
        ValueHandle item = top_level.items[i];
        if (!is_operation(item, OP_ASSIGN))
            continue;
        const uint8_t* op = cell_ptr(item);
        ValueHandle target = operation_operand(op, 0);
        if (operation_count(op) == 2 && value_type(target) == TYPE_NAME &&
            (target & VAR_NAME_MASK) == name && value_type(operation_operand(op, 1)) == TYPE_FUNCTION)
            return true;
    }
    return false;
}

// Whether evaluating the compiled argument runs nothing: a template String runs its
// ${...} parts, an Operation is code.
bool is_plain_argument(ValueHandle h)
{
    switch (value_type(h)) {
    case TYPE_NAME:
    case TYPE_INTEGER:
    case TYPE_DOUBLE:
        return true;
    case TYPE_STRING:
        return (string_flags(h) & STRING_TEMPLATE_FLAG) == 0 ||
               std::string_view(string_text(h), static_cast<size_t>(string_length(h))).find("${") ==
                   std::string_view::npos;
    case TYPE_ARRAY: {
        const uint8_t* cell = cell_ptr(h);
        int32_t n = array_count(cell);
        const uint8_t* items = n > 0 ? storage_ptr(array_items(cell)) : nullptr;
        for (int32_t i = 0; i < n; i++)
            if (!is_plain_argument(load_u32(items + 4 * i)))
                return false;
        return true;
    }
    case TYPE_OBJECT: {
        const uint8_t* cell = cell_ptr(h);
        int32_t n = object_count(cell);
        const uint8_t* pairs = n > 0 ? storage_ptr(object_pairs(cell)) : nullptr;
        for (int32_t i = 0; i < n; i++)
            if (!is_plain_argument(pair_value(pairs, i)))
                return false;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

void check_request_entry_call(ValueHandle call, const HandleList& top_level, const char* text)
{
    if (!is_operation(call, OP_CALL))
        refuse(call, text);
    const uint8_t* op = cell_ptr(call);
    ValueHandle callee = operation_operand(op, 0);
    if (value_type(callee) != TYPE_NAME || !is_module_function(callee & VAR_NAME_MASK, top_level))
        refuse(call, text);
    const uint8_t* arguments = storage_ptr(operation_operand(op, 1));
    int32_t n = load_i32(arguments);
    for (int32_t i = 0; i < n; i++)
        if (!is_plain_argument(load_u32(arguments + 4 * (i + 1))))
            refuse(call, text);
}
