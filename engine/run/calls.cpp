// The call Operation: method calls dispatched by receiver kind, console.log and
// console.error, the Number/String/Date converters, and script function calls on a new
// frame of the locals stack and the control stack.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/run/builtin_method_table.h"
#include "engine/run/calls.h"
#include "engine/run/completion.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/host_services.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/run/scopes.h"
#include "engine/run/stack_depth.h"
#include "engine/run/value_place.h"
#include "engine/values/opcodes.h"
#include "engine/values/owned_array.h"
#include "engine/values/value_hold.h"
#include "engine/values/value_text.h"

namespace {

constexpr int32_t ARGUMENT_LIMIT = 255;
constexpr int CONSOLE_RESERVED = 20;  // room for a debugger frame header before the text

// An argument evaluated before the callee's frame begins waits on the locals stack under a
// name word that no lookup matches, so that the arguments need no buffer of their own.
constexpr uint32_t PENDING_ARGUMENT = 0x0FFFFFFF;

// Evaluated arguments wait here, each with a reference, until all of a call's arguments are
// evaluated: an argument may run code (an eval) that declares a local of the caller, which
// must stay below the callee's frame. Nested calls stack their arguments above; a raise
// releases what its call staged.
struct StagedArguments {
    ValueHandle* items;
    int32_t count;
    int32_t capacity;
    bool owned;  // items is a heap copy
};
constexpr int32_t STAGED_STEP = buffer_size(256, 4);
ValueHandle initial_staged[STAGED_STEP];
StagedArguments staged_arguments = {initial_staged, 0, STAGED_STEP, false};

class ArgumentStaging {
public:
    ArgumentStaging() : base_(staged_arguments.count) {}
    ArgumentStaging(const ArgumentStaging&) = delete;
    ArgumentStaging& operator=(const ArgumentStaging&) = delete;
    ~ArgumentStaging()
    {
        if (staged_arguments.count != base_)  // a raise part way; after the call none is left
            release_staged(base_);
    }
    void stage(ValueHandle value)
    {
        StagedArguments& staged = staged_arguments;
        if (staged.count == staged.capacity) {
            int64_t capacity = static_cast<int64_t>(staged.capacity) + STAGED_STEP;
            move_owned_array(staged.items, staged.count, capacity, staged.owned);
            staged.capacity = static_cast<int32_t>(capacity);
        }
        staged.items[staged.count++] = add_ref(value);
    }
    // Moves the staged arguments, with their references, onto the locals stack.
    int32_t push_as_locals()
    {
        int32_t n = staged_arguments.count - base_;
        reserve_locals(n);
        for (int32_t i = base_; i < staged_arguments.count; i++)
            push_local(PENDING_ARGUMENT, staged_arguments.items[i]);
        staged_arguments.count = base_;
        return n;
    }

private:
    [[gnu::noinline]] static void release_staged(int32_t base)
    {
        for (int32_t i = base; i < staged_arguments.count; i++)
            release_value(staged_arguments.items[i]);
        staged_arguments.count = base;
    }
    int32_t base_;
};

// Method arguments. The earlier ones hold a reference while later code runs (the later
// arguments, a receiver that is more than a name), since it may reassign the variable an
// argument was read from. let_go gives the references back, without freeing, just before
// the handler: it sees every count as it would with no holds (a value that only its hold
// kept is a temporary again). From then on they are temporaries disposed of once the
// handler has returned, except one that the method hands back as its result (a member
// function returning its parameter).
struct MethodArguments {
    ValueHandle values[ARGUMENT_LIMIT];
    int32_t count = 0;
    int32_t held = 0;  // the first `held` values carry a hold
    ValueHandle result = VALUE_UNDEFINED;
    MethodArguments() = default;
    MethodArguments(const MethodArguments&) = delete;
    MethodArguments& operator=(const MethodArguments&) = delete;
    ~MethodArguments()
    {
        for (int32_t i = held == 0 ? 0 : release_holds(); i < count; i++)
            if (is_immediate_type(value_type(values[i])) || (values[i] & 0x0FFFFFFF) != (result & 0x0FFFFFFF))
                free_if_unreferenced(values[i]);
    }
    // Only a raise before the handler leaves holds: the held values go; returns their count.
    [[gnu::noinline]] int32_t release_holds()
    {
        for (int32_t i = 0; i < held; i++)
            release_value(values[i]);
        return held;
    }
    // Holds every value evaluated so far; called before more script code runs.
    void hold_all()
    {
        for (; held < count; held++)
            add_ref(values[held]);
    }
    void let_go()
    {
        for (int32_t i = 0; i < held; i++)
            drop_ref_keep(values[i]);
        held = 0;
    }
};

struct ArgumentList {
    StorageHandle list;
    int32_t count() const { return load_i32(storage_ptr(list)); }
    // Read again for each argument, after the code of the one before; out of line, since a
    // call's loop over its arguments otherwise prepares every storage class's address.
    [[gnu::noinline]] ValueHandle operand(int32_t i) const { return load_u32(storage_ptr(list) + 4 * (i + 1)); }
};

// A reference on the Function being called, for the scope of the call. As ValueHold, but
// a count that has reached REF_PERMANENT (which release_value leaves alone) costs no call.
struct FunctionHold {
    ValueHandle function;
    explicit FunctionHold(ValueHandle f) : function(add_ref(f)) {}
    FunctionHold(const FunctionHold&) = delete;
    FunctionHold& operator=(const FunctionHold&) = delete;
    [[gnu::always_inline]] ~FunctionHold()
    {
        if ((cell_ptr(function)[0] >> 4) != REF_PERMANENT)
            release_value(function);
    }
};

inline uint32_t parameter_name(ValueHandle entry)
{
    if (value_type(entry) == TYPE_OPERATION)
        return operation_operand(cell_ptr(entry), 0) & VAR_NAME_MASK;
    return entry & VAR_NAME_MASK;
}

// console.log / console.error: the quoted texts of the arguments back to back, on the
// console in console mode and in the journal.
// Kept out of line (as are the method and converter paths): their buffers must not enlarge
// the frame of every script call.
[[gnu::noinline]] ValueHandle console_output(const char* method, const MethodArguments& args)
{
    const char* prefix;
    if (std::strcmp(method, "log") == 0)
        prefix = "(L) ";
    else if (std::strcmp(method, "error") == 0)
        prefix = "(E) ";
    else
        raise_eval_error(ERR_BAD_CONSOLE_METHOD);
    char initial[buffer_size(4096, 64)];
    TextBuilder line(initial, sizeof initial);
    line.used = CONSOLE_RESERVED;
    for (int32_t i = 0; i < args.count; i++)
        append_value_text(args.values[i], line, 1);
    if (line.used == CONSOLE_RESERVED)
        return VALUE_UNDEFINED;
    const char* text = line.text + CONSOLE_RESERVED;
    int32_t length = line.used - CONSOLE_RESERVED;
#if SCRIPTRUN_DEBUGGER
    if (!console_mode && debugger_attached)
        debugger_hooks.send_text(prefix[1], text, length);
#endif
    if (console_mode) {
        std::fputs(prefix, stdout);
        std::fwrite(text, 1, static_cast<size_t>(length), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    host_services.append_journal(prefix, 4);
    host_services.append_journal(text, length);
    host_services.append_journal("\n", 1);
    return VALUE_UNDEFINED;
}

ValueHandle call_table_method(MethodKind kind, const char* name, const MethodCall& call)
{
    const BuiltinMethodTable* table = METHOD_TABLES[kind];
    if (!table)
        raise_eval_row(METHOD_KIND_ERRORS[kind]);
    int32_t column = check_method_call(*table, name, call.argc);
    MethodHandler handler = table->handlers[column];
    if (!handler)
        raise_eval_error(ERR_BAD_ARRAY_METHOD);
    return handler(call);
}

[[gnu::noinline]] ValueHandle call_method(uint8_t* member, ArgumentList arguments)
{
    MethodArguments args;
    int32_t argc = arguments.count();
    for (int32_t i = 0; i < argc; i++) {
        args.hold_all();
        args.values[i] = evaluate(arguments.operand(i));
        args.count = i + 1;
    }
    ValueHandle receiver_code = operation_operand(member, 0);
    uint32_t method_id = operation_operand(member, 1) & VAR_NAME_MASK;
    std::string method(name_text(method_id));
    MethodCall call{0, nullptr, args.values, argc, method_id};
    if (value_type(receiver_code) == TYPE_NAME) {
        MethodKind kind;
        switch (receiver_code & VAR_NAME_MASK) {
        case ID_MATH: kind = METHODS_MATH; break;
        case ID_OBJECT: kind = METHODS_OBJECT_STATICS; break;
        case ID_NUMBER: kind = METHODS_NUMBER; break;
        case ID_DATE: kind = METHODS_DATE_STATICS; break;
        case ID_STRING: kind = METHODS_STRING_STATICS; break;
        case ID_CONSOLE: args.let_go(); return console_output(method.c_str(), args);
        default: kind = METHOD_KIND_COUNT; break;
        }
        if (kind != METHOD_KIND_COUNT) {
            args.let_go();
            return args.result = call_table_method(kind, method.c_str(), call);
        }
    }
    if (value_type(receiver_code) != TYPE_NAME)
        args.hold_all();  // a name is only looked up; anything else may run script code
    ValueHandle receiver = evaluate(receiver_code);
    args.let_go();  // no script code runs between here and the handler
    int type = value_type(receiver);
    switch (type) {
    case TYPE_NAME:
    case TYPE_INTEGER:
    case TYPE_ERROR:
    case TYPE_DOUBLE: {
        if (method != "toString")
            raise_eval_error(ERR_BAD_METHOD_NAME);
        TextBuilder buffer;
        int32_t length;
        char* text;
        {
            OperandGuard owner(receiver);
            text = value_to_text(receiver, &length, buffer);
        }
        return make_string(text, length);
    }
    case TYPE_DATE:
    case TYPE_REGEXP:
    case TYPE_STRING:
    case TYPE_ARRAY:
    case TYPE_KEYED:
    case TYPE_OBJECT: break;
    default: clear_value_ptr(); return VALUE_UNDEFINED;
    }
    // A temporary receiver is disposed of after the method, unless the method hands it back;
    // a result that the receiver holds (a member read out of it) outlives it.
    struct ReceiverOwner {
        ValueHandle receiver;
        ValueHandle result = VALUE_UNDEFINED;
        ~ReceiverOwner()
        {
            if ((result & 0x0FFFFFFF) == (receiver & 0x0FFFFFFF))
                return;
            add_ref(result);
            free_if_unreferenced(receiver);
            drop_ref_keep(result);
        }
    } owner{receiver};
    call.receiver = receiver;
    call.receiver_address = value_address(receiver);
    switch (type) {
    case TYPE_DATE: owner.result = call_table_method(METHODS_DATE, method.c_str(), call); break;
    case TYPE_REGEXP: owner.result = call_table_method(METHODS_REGEXP, method.c_str(), call); break;
    case TYPE_STRING: owner.result = call_table_method(METHODS_STRING, method.c_str(), call); break;
    case TYPE_ARRAY: owner.result = call_table_method(METHODS_ARRAY, method.c_str(), call); break;
    case TYPE_KEYED: owner.result = call_table_method(METHODS_KEYED_ARRAY, method.c_str(), call); break;
    default:
        if (!hash_method_caller)
            raise_eval_error(ERR_BAD_HASH_METHOD);
        owner.result = hash_method_caller(receiver, method_id, method.c_str(), args.values, argc);
        break;
    }
    args.result = owner.result;
    return owner.result;
}

// Number(x), String(x) and Date(...) go to the converters' handlers through a one-use
// Operation holding the argument operands.
[[gnu::noinline]] ValueHandle call_converter(int opcode, ArgumentList arguments, int32_t taken)
{
    ValueHandle operands[ARGUMENT_LIMIT];
    for (int32_t i = 0; i < taken; i++)
        operands[i] = arguments.operand(i);
    ValueHandle operation = make_operation(opcode, taken, operands, running_position);
    struct Release {
        ValueHandle operation;
        ~Release() { release_value(operation); }
    } release{operation};
    return OPCODE_HANDLERS[opcode - OPCODE_FIRST](cell_ptr(operation));
}

// The script-call protocol from the frame on: the slots above saved.locals_top hold `this`
// (when has_this) and the first `pushed` arguments. Binds the parameters (evaluating the
// defaults inside the callee's frame), pushes the hoisted locals, runs the body on a call
// frame and puts everything back. Inlined into its callers, so that a script call runs on
// one C frame (the frames of the call path bound how deep scripts can recurse).
[[gnu::always_inline]] inline ValueHandle enter_script_frame(ValueHandle function, const ScopeState& saved, bool has_this, int32_t pushed)
{
#if SCRIPTRUN_DEBUGGER
    DebuggerCallScope debug_call(function);  // takes next_call_site before anything can raise
#endif
    check_stack_depth();
    FunctionHold hold(function);  // the body runs from the cell even when its variable is reassigned
    const uint8_t* cell = cell_ptr(function);
    int32_t p = function_parameter_count(cell);
    int32_t l = function_local_count(cell);
    ValueHandle body = function_body(cell);
    StorageHandle names = function_names(cell);
    int32_t base = saved.locals_top + 1;
    int32_t first_parameter = base + (has_this ? 1 : 0);
    reserve_locals(p + l + 1);
    // Parameters are bound inside the callee's frame, so that defaults see the ones bound
    // before them whatever the caller's block depth.
    frame_base = base;
    block_depth = 1;
    block_base = base;
    current_param_count = p + (has_this ? 1 : 0);  // the hoisted locals come after these
    current_local_count = l;
    call_depth++;
    int32_t d = push_control_frame(CONTROL_CALL);
    uint32_t result = 0;
    try {
        // The names list is read again after a default runs, since that code may allocate.
        const uint8_t* words = storage_ptr(names);
        for (int32_t i = 0; i < p; i++) {
            int32_t slot = first_parameter + i;
            if (i >= pushed)
                push_local(PENDING_ARGUMENT, VALUE_UNDEFINED);
            ValueHandle entry = load_u32(words + 4 * i);
            if (locals.slots[slot].value == VALUE_UNDEFINED && value_type(entry) == TYPE_OPERATION) {
                ValueHandle value = add_ref(evaluate(operation_operand(cell_ptr(entry), 1)));
                locals.slots[slot].value = value;
                words = storage_ptr(names);
            }
            locals.slots[slot].name = parameter_name(entry);
        }
        // The parameter slots now hold the parameters' name ids.
        for (int32_t j = 0; j < l; j++) {
            uint32_t name = load_u32(words + 4 * (p + j)) & VAR_NAME_MASK;
            for (int32_t i = 0; i < p; i++)
                if ((locals.slots[first_parameter + i].name & VAR_NAME_MASK) == name) {
                    name |= SHADOWED_LOCAL_MARK;
                    break;
                }
            push_local(name, VALUE_UNDEFINED);
        }
#if SCRIPTRUN_DEBUGGER
        debug_call.parameters_bound(first_parameter, p);
#endif
        run_statement(body);
        result = pending_signal;
        pending_signal = 0;
    } catch (const ScriptJump& jump) {
        if (jump.target != d)
            throw;
        result = jump.value;
    }
#if SCRIPTRUN_DEBUGGER
    if (result != 0 && !is_signal(result))
        debug_call.returned(result);
#endif
    if (result == 0 || result == RETURN_NONE_SIGNAL)
        result = VALUE_UNDEFINED;
    restore_scope_state(saved);
    drop_control_frames(d);
    if (result != VALUE_UNDEFINED)
        drop_ref_keep(result);  // the value leaves the call with the references others hold
    return result;
}

}  // namespace

namespace {

ValueHandle call_with_arguments(ValueHandle function, ValueHandle* args, int32_t argc, bool has_this,
                                ValueHandle this_value)
{
#if SCRIPTRUN_DEBUGGER
    const DebugCallSite* site = next_call_site;  // given back to the frame, once nothing can raise
    next_call_site = nullptr;
#endif
    ScopeState saved = save_scope_state();
    int32_t p = function_parameter_count(function);
    int32_t pushed = argc < p ? argc : p;
    try {
        reserve_locals(pushed + 2);
    } catch (...) {
        for (int32_t i = 0; i < argc; i++)
            release_value(args[i]);
        throw;
    }
    for (int32_t i = pushed; i < argc; i++)
        release_value(args[i]);  // beyond the parameters: nothing binds them
    if (has_this)
        push_local(ID_THIS, add_ref(this_value));
    for (int32_t i = 0; i < pushed; i++)
        push_local(PENDING_ARGUMENT, args[i]);
#if SCRIPTRUN_DEBUGGER
    next_call_site = site;
#endif
    return enter_script_frame(function, saved, has_this, pushed);
}

}  // namespace

ValueHandle call_script_function(ValueHandle function, ValueHandle* args, int32_t argc, ValueHandle this_object)
{
    return call_with_arguments(function, args, argc, this_object != 0, this_object);
}

ValueHandle call_script_method(ValueHandle function, ValueHandle* args, int32_t argc, ValueHandle this_value)
{
    return call_with_arguments(function, args, argc, true, this_value);
}

ValueHandle call_function(uint8_t* op)
{
    CreateOnAssignScope no_create(0);  // a call inside an assignment's target creates nothing
    ValueHandle callee = operation_operand(op, 0);
    ArgumentList arguments{operation_operand(op, 1)};
    if (value_type(callee) == TYPE_OPERATION && operation_opcode(callee) == OP_MEMBER)
        return call_method(cell_ptr(callee), arguments);
    int32_t argc = arguments.count();
    switch (callee) {
    case ID_NUMBER:
        if (argc == 0)
            return make_integer(0);
        return call_converter(OP_NUMBER, arguments, 1);
    case ID_STRING:
        if (argc == 0)
            return make_string("", 0);
        return call_converter(OP_STRING, arguments, 1);
    case ID_DATE: return call_converter(OP_DATE, arguments, argc);
    default: break;
    }
    last_lookup_name = NO_LOOKUP_NAME;
    // A variable's name is what evaluate would look up.
    ValueHandle function = is_variable_name(callee) ? lookup_variable(callee) : evaluate(callee);
    if (value_type(function) != TYPE_FUNCTION) {
        if (last_lookup_name == NO_LOOKUP_NAME)
            raise_eval_error(ERR_NOT_A_FUNCTION);
        std::string name(name_text(last_lookup_name));
        raise_eval_error(ERR_BAD_FUNCTION_VALUE, name.c_str(), value_type(function));
    }
    FunctionHold function_hold(function);
#if SCRIPTRUN_DEBUGGER
    const DebugCallSite site{DEBUG_CALL_ENTRY, last_lookup_name, running_module, running_position};
#endif
    int32_t p = function_parameter_count(function);
    ArgumentStaging staging;
    for (int32_t i = 0; i < p && i < argc; i++)
        staging.stage(evaluate(arguments.operand(i)));
    ScopeState saved = save_scope_state();
    int32_t pushed = staging.push_as_locals();
#if SCRIPTRUN_DEBUGGER
    if (debugger_attached)
        next_call_site = &site;
#endif
    return enter_script_frame(function, saved, false, pushed);
}
