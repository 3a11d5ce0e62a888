// The new operator: the built-in constructors chosen by name id, and script constructors run
// by the script-call protocol with a fresh `this` Object that becomes the result unless the
// constructor returns a value of its own.
#include "engine/run/calls.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/global_variables.h"
#include "engine/run/global_functions.h"
#include "engine/values/name_table.h"
#include "engine/values/number_conversion.h"
#include "engine/run/operand_guard.h"
#include "engine/values/opcodes.h"
#include "engine/values/value_hold.h"

namespace {

constexpr int32_t ARGUMENT_LIMIT = 255;

struct ArgumentList {
    StorageHandle list;
    int32_t count() const { return load_i32(storage_ptr(list)); }
    ValueHandle operand(int32_t i) const { return load_u32(storage_ptr(list) + 4 * (i + 1)); }
};

// A built-in's handler run over a one-use Operation that holds the first n argument operands.
ValueHandle run_with_arguments(int opcode, ArgumentList arguments, int32_t n)
{
    ValueHandle operands[ARGUMENT_LIMIT];
    for (int32_t i = 0; i < n; i++)
        operands[i] = arguments.operand(i);
    ValueHandle operation = make_operation(opcode, n, operands, running_position);
    struct Release {
        ValueHandle operation;
        ~Release() { release_value(operation); }
    } release{operation};
    return OPCODE_HANDLERS[opcode - OPCODE_FIRST](cell_ptr(operation));
}

// Integer and Float of the first argument's value, which is disposed of afterwards.
ValueHandle convert_first(ArgumentList arguments, ValueHandle (*convert)(ValueHandle))
{
    OperandGuard value(evaluate(arguments.operand(0)));
    return convert(value.value);
}

// Evaluated arguments of a script constructor; each holds a reference until the call takes
// them over.
using ConstructorArguments = HeldValues<ARGUMENT_LIMIT>;

// The `this` Object, held for the call: released at the end unless it is the result, which
// then leaves as a temporary unless something else holds it.
struct ThisObject {
    ValueHandle value = add_ref(make_object(nullptr, 0));
    bool is_result = false;
    ThisObject() = default;
    ThisObject(const ThisObject&) = delete;
    ThisObject& operator=(const ThisObject&) = delete;
    ~ThisObject()
    {
        if (is_result)
            drop_ref_keep(value);
        else
            release_value(value);
    }
};

ValueHandle construct_script_object(uint32_t name_id, ArgumentList arguments)
{
    ValueHandle function = evaluate(name_id);
    if (value_type(function) != TYPE_FUNCTION)
        raise_eval_error(ERR_NEW_NOT_FUNCTION);
    ValueHold function_hold(function);
#if SCRIPTRUN_DEBUGGER
    const DebugCallSite site{DEBUG_CALL_ENTRY, name_id & 0x0FFFFFFF, running_module, running_position};
#endif
    int32_t p = function_parameter_count(function);
    int32_t argc = arguments.count();
    ConstructorArguments args;
    for (int32_t i = 0; i < p && i < argc; i++) {
        args.values[i] = add_ref(evaluate(arguments.operand(i)));
        args.count = i + 1;
    }
    ThisObject self;
    int32_t n = args.count;
    args.count = 0;  // call_script_function owns them from here
#if SCRIPTRUN_DEBUGGER
    if (debugger_attached)
        next_call_site = &site;
#endif
    ValueHandle result = call_script_function(function, args.values, n, self.value);
    if (result == VALUE_UNDEFINED)
        result = self.value;
    if (value_type(result) == TYPE_OBJECT)
        set_object_class_name(result, name_id);
    self.is_result = result == self.value;
    return result;
}

}  // namespace

// new Name(arguments): operand 0 the name, operand 1 the argument list.
ValueHandle new_operator(uint8_t* op)
{
    ValueHandle name = operation_operand(op, 0);
    if (value_type(name) != TYPE_NAME)
        raise_eval_error(ERR_NEW_NOT_NAME);
    uint32_t id = name & VAR_NAME_MASK;
    last_lookup_name = id;
    ArgumentList arguments{operation_operand(op, 1)};
    int32_t argc = arguments.count();
    switch (id) {
    case ID_NUMBER: return argc == 0 ? make_integer(0) : run_with_arguments(OP_NUMBER, arguments, 1);
    case ID_INTEGER: return argc == 0 ? make_integer(0) : convert_first(arguments, to_integer);
    case ID_FLOAT: return argc == 0 ? make_double(0.0) : convert_first(arguments, to_float);
    case ID_DATE: return run_with_arguments(OP_DATE, arguments, argc);
    case ID_ERROR:
    case ID_EXCEPTION: return run_with_arguments(OP_ERROR, arguments, argc < 2 ? argc : 2);
    case ID_REGEXP: return run_with_arguments(OP_REGEXP, arguments, argc < 2 ? argc : 2);
    case ID_STRING: return argc == 0 ? make_string("", 0) : run_with_arguments(OP_STRING, arguments, 1);
    case ID_ARRAY: {
        ValueHandle operands[ARGUMENT_LIMIT];
        for (int32_t i = 0; i < argc; i++)
            operands[i] = arguments.operand(i);
        return make_array_of_copies(operands, argc);
    }
    default: return construct_script_object(id, arguments);
    }
}
