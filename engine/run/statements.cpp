// The statements that are not loops or calls: var, let, const, if, blocks, sequences, ? :,
// && and ||, try/catch/finally, throw, break, continue, return and switch.
#include <cstring>

#include "engine/run/comparison_operators.h"
#include "engine/run/completion.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/run/scopes.h"
#include "engine/values/opcodes.h"

uint32_t pending_signal = 0;

bool test_condition(ValueHandle condition)
{
    ValueHandle result = evaluate(condition);
    // The comparisons' results: immediates that is_truthy would read the same way.
    if (result == VALUE_TRUE)
        return true;
    if (result == VALUE_FALSE)
        return false;
    OperandGuard value(result);
    return is_truthy(value.value) != 0;
}

namespace {

// The value that break, continue or return carries, and the frame it lands on.
uint32_t prepare_signal(uint8_t* op, int opcode, int32_t* target)
{
    if (opcode == OP_BREAK) {
        *target = find_jump_target(JUMP_BREAK);
        return BREAK_SIGNAL;
    }
    if (opcode == OP_CONTINUE) {
        *target = find_jump_target(JUMP_CONTINUE);
        return CONTINUE_SIGNAL;
    }
    uint32_t value = RETURN_NONE_SIGNAL;
    if (operation_count(op) > 0) {
        ValueHandle v = evaluate(operation_operand(op, 0));
        if (v != VALUE_UNDEFINED)
            value = add_ref(v);  // held until the call takes it
    }
    ArrivedValue held(value, ArrivedValue::Referenced{});
    // A call frame on top is the frame that the search from the top would find first.
    int32_t top = control_stack.depth - 1;
    *target = top > 0 && control_stack.frames[top].kind == CONTROL_CALL ? top : find_jump_target(JUMP_RETURN);
    return held.pass();
}

// Frame 0 is the host's catch point: a signal that lands there ends the run through it.
void complete_with_signal(uint8_t* op, int opcode)
{
    int32_t target;
    uint32_t value = prepare_signal(op, opcode, &target);
    if (target == 0)
        jump_to_frame(0, value);
    pending_signal = value;
}

void run_try_block(ValueHandle block, int32_t first_slot)
{
    run_statement(block);
    pop_locals_to(first_slot);
}

// Passes a signal on from below a try's own frame, as its sender would have sent it.
void pass_signal_on(ArrivedValue& arrived)
{
    uint32_t v = arrived.value;
    for (int32_t i = control_stack.depth - 1; i >= 0; i--) {
        uint8_t k = control_stack.frames[i].kind;
        bool lands;
        if (v == BREAK_SIGNAL)
            lands = k == CONTROL_LOOP || k == CONTROL_CATCH || k == CONTROL_SWITCH;
        else if (v == CONTINUE_SIGNAL)
            lands = k == CONTROL_LOOP || k == CONTROL_CATCH;
        else
            lands = k == CONTROL_CALL || k == CONTROL_CATCH;
        if (lands) {
            if (i == 0)
                jump_to_frame(0, arrived.pass());
            pending_signal = arrived.pass();
            return;
        }
        if (k == CONTROL_CALL && (v == BREAK_SIGNAL || v == CONTINUE_SIGNAL))
            break;
    }
    raise_eval_error(ERR_SIGNAL_PAST_TRY);
}

void run_finally(ValueHandle finally_block, int32_t first_slot)
{
    if (finally_block != 0)
        run_try_block(finally_block, first_slot);
}

void declare_block_variables(uint8_t* op, uint32_t const_flag)
{
    if (block_depth == 0)
        raise_eval_error(ERR_BAD_LET_CONST);
    int32_t n = operation_count(op);
    reserve_locals(n);
    for (int32_t i = 0; i < n; i++) {
        ValueHandle operand = operation_operand(op, i);
        uint32_t name;
        ValueHandle value = VALUE_UNDEFINED;
        if (value_type(operand) == TYPE_OPERATION) {
            uint8_t* assign = cell_ptr(operand);
            name = operation_operand(assign, 0) & VAR_NAME_MASK;
            if (name <= ID_NULL)
                raise_eval_error(ERR_BAD_LET_CONST_TARGET);
            value = add_ref(evaluate(operation_operand(assign, 1)));
        } else {
            name = operand & VAR_NAME_MASK;
            if (name <= ID_NULL)
                raise_eval_error(ERR_BAD_LET_CONST_NAME);
        }
        uint32_t word = name | (const_flag << 31);
        int32_t found = 0;
        for (int32_t s = block_base > 1 ? block_base : 1; s <= locals.top; s++)
            if ((locals.slots[s].name & VAR_NAME_MASK) == name) {
                found = s;
                break;
            }
        if (found) {
            ValueHandle old = locals.slots[found].value;
            locals.slots[found] = VarSlot{word, value};
            release_value(old);
        } else {
            push_local(word, value);
        }
    }
}

}  // namespace

void run_statement(ValueHandle statement)
{
    if (value_type(statement) == TYPE_OPERATION) {
        uint8_t* op = cell_ptr(statement);
        int opcode = operation_opcode(op);
        if (opcode >= OP_BREAK && opcode <= OP_RETURN) {
#if SCRIPTRUN_DEBUGGER
            if (debug_eval_mode) {
                free_if_unreferenced(evaluate(statement));  // refused there
                return;
            }
#endif
            running_module = operation_module(op);
            running_position = operation_position(op);
#if SCRIPTRUN_DEBUGGER
            if (debugger_attached && (operation_module_byte(op) & 0x80) == 0)
                debugger_hooks.stop_point(op);  // the same stop point as through evaluate
#endif
            complete_with_signal(op, opcode);
            return;
        }
        free_if_unreferenced(evaluate_operation(op));
        return;
    }
    free_if_unreferenced(evaluate(statement));
}

ValueHandle logical_and_operator(uint8_t* op)
{
    int32_t n = operation_count(op);
    for (int32_t i = 0; i < n; i++)
        if (!test_condition(operation_operand(op, i)))
            return VALUE_FALSE;
    return VALUE_TRUE;
}

ValueHandle logical_or_operator(uint8_t* op)
{
    int32_t n = operation_count(op);
    for (int32_t i = 0; i < n; i++)
        if (test_condition(operation_operand(op, i)))
            return VALUE_TRUE;
    return VALUE_FALSE;
}

ValueHandle conditional_operator(uint8_t* op)
{
    bool yes = test_condition(operation_operand(op, 0));
    return evaluate(operation_operand(op, yes ? 1 : 2));
}

ValueHandle sequence_operator(uint8_t* op)
{
    int32_t n = operation_count(op);
    if (n == 0)
        return VALUE_UNDEFINED;
    for (int32_t i = 0; i < n - 1; i++)
        free_if_unreferenced(evaluate(operation_operand(op, i)));
    return evaluate(operation_operand(op, n - 1));
}

ValueHandle run_if(uint8_t* op)
{
    bool yes = test_condition(operation_operand(op, 0));
    if (yes)
        run_statement(operation_operand(op, 1));
    else if (operation_count(op) > 2)
        run_statement(operation_operand(op, 2));
    return VALUE_UNDEFINED;
}

namespace {

// The statements of a block whose operands are a list in storage, until a signal. The list
// is found once: storage never moves, and the block's code outlives its run (its function
// or module holds it).
[[gnu::noinline]] void run_listed_statements(uint8_t* op, int32_t n)
{
    const uint8_t* words = storage_ptr(operation_operand_list(op));
    for (int32_t i = 0; i < n && pending_signal == 0; i++)
        run_statement(load_u32(words + 4 * i));
}

}  // namespace

ValueHandle run_block(uint8_t* op)
{
    // A jump out of the block leaves the popping to its receiver, which puts back the
    // scope state it armed with.
    int32_t saved_base = block_base;
    block_depth++;
    block_base = locals.top + 1;
    int32_t n = operation_count(op);
    if (operation_count_byte(op) > 2) {
        run_listed_statements(op, n);
    } else {
        for (int32_t i = 0; i < n && pending_signal == 0; i++)
            run_statement(load_u32(op + OPERATION_FIRST_AT + 4 * i));  // inline in the cell
    }
    pop_locals_to(block_base);
    block_base = saved_base;
    block_depth--;
    return VALUE_UNDEFINED;
}

ValueHandle run_var(uint8_t* op)
{
    int32_t n = operation_count(op);
    for (int32_t i = 0; i < n; i++) {
        ValueHandle operand = operation_operand(op, i);
        uint32_t name;
        ValueHandle value = VALUE_UNDEFINED;
        if (value_type(operand) == TYPE_NAME) {
            name = operand & VAR_NAME_MASK;
        } else if (value_type(operand) == TYPE_OPERATION && operation_opcode(operand) == OP_ASSIGN) {
            uint8_t* assign = cell_ptr(operand);
            name = operation_operand(assign, 0) & VAR_NAME_MASK;
            value = add_ref(evaluate(operation_operand(assign, 1)));
        } else {
            raise_eval_error(ERR_BAD_VAR_NAME);
        }
        if (frame_base == 0) {
            int32_t g = find_global(name);
            if (g < 0) {
                append_global(name, value);
                release_value(value);  // append_global took its own reference
            } else {
                ValueHandle old = globals.slots[g].value;
                globals.slots[g].value = value;
                release_value(old);
            }
            continue;
        }
        int32_t found = 0;
        for (int32_t s = frame_base; s <= locals.top; s++)
            if ((locals.slots[s].name & VAR_NAME_MASK) == name) {
                found = s;
                break;
            }
        if (found) {
            ValueHandle old = locals.slots[found].value;
            locals.slots[found].value = value;
            release_value(old);
        } else {
            push_local(name, value);
        }
    }
    return VALUE_UNDEFINED;
}

ValueHandle run_let(uint8_t* op)
{
    declare_block_variables(op, 0);
    return VALUE_UNDEFINED;
}

ValueHandle run_const(uint8_t* op)
{
    declare_block_variables(op, 1);
    return VALUE_UNDEFINED;
}

ValueHandle run_throw(uint8_t* op)
{
    ValueHandle v = evaluate(operation_operand(op, 0));
    ArrivedValue held(add_ref(v));
    int32_t target = find_catch_frame();
    if (target < 0)
        raise_eval_error(ERR_THROW_NOT_CAUGHT);
    exception_pending = 1;
    jump_to_frame(target, held.pass());
}

ValueHandle run_break(uint8_t* op)
{
    int32_t target;
    uint32_t value = prepare_signal(op, OP_BREAK, &target);
    jump_to_frame(target, value);
}

ValueHandle run_continue(uint8_t* op)
{
    int32_t target;
    uint32_t value = prepare_signal(op, OP_CONTINUE, &target);
    jump_to_frame(target, value);
}

ValueHandle run_return(uint8_t* op)
{
    int32_t target;
    uint32_t value = prepare_signal(op, OP_RETURN, &target);
    jump_to_frame(target, value);
}

// A try arms its frame once. What arrives there (a jump, or a signal of the statements
// inside it) is held from its arrival until it is bound to the catch variable or passed on;
// exception_pending is taken on arrival and set again only when the exception goes on.
ValueHandle run_try(uint8_t* op)
{
    ScopeState saved = save_scope_state();
    int32_t first_slot = saved.locals_top + 1;
    int32_t d = push_control_frame(CONTROL_CATCH);
    ValueHandle try_block = operation_operand(op, 0);
    StorageHandle catch_part = operation_operand(op, 1);
    ValueHandle finally_block = operation_count(op) == 3 ? operation_operand(op, 2) : 0;
    uint32_t value = 0;
    bool jumped = false;
    bool exception = false;
    try {
        run_try_block(try_block, first_slot);
    } catch (const ScriptJump& jump) {
        if (jump.target != d)
            throw;
        restore_scope_state(saved);
        value = jump.value;
        jumped = true;
        exception = exception_pending != 0;
        exception_pending = 0;
    }
    drop_control_frames(d);
    if (!jumped) {
        if (pending_signal == 0) {
            run_finally(finally_block, first_slot);
            return VALUE_UNDEFINED;
        }
        value = pending_signal;  // a break, continue or return of the statements inside
        pending_signal = 0;
    }
    ArrivedValue arrived(value);
    if (exception && catch_part != 0) {
        const uint8_t* words = storage_ptr(catch_part);
        uint32_t name = load_u32(words) & VAR_NAME_MASK;
        ValueHandle handler = load_u32(words + 4);
        push_local(name, add_ref(arrived.value));
        run_try_block(handler, first_slot);
        if (pending_signal == 0)
            run_finally(finally_block, first_slot);
        return VALUE_UNDEFINED;
    }
    run_finally(finally_block, first_slot);
    if (pending_signal != 0)
        return VALUE_UNDEFINED;  // the finally block's own jump replaces what arrived
    if (exception) {
        int32_t target = find_catch_frame();
        exception_pending = 1;
        jump_to_frame(target < 0 ? 0 : target, arrived.pass());
    }
    pass_signal_on(arrived);
    return VALUE_UNDEFINED;
}

// The case values are evaluated one by one until one matches; the statements run from the
// matching label to the end, falling through later labels, until a break.
ValueHandle run_switch(uint8_t* op)
{
    ScopeState saved = save_scope_state();
    int32_t d = push_control_frame(CONTROL_SWITCH);
    try {
        ValueHandle subject_value = evaluate(operation_operand(op, 0));
        ArrivedValue subject(add_ref(subject_value));  // kept while the case values run
        const uint8_t* table = storage_ptr(operation_operand(op, 1));
        uint32_t pair_count = load_u32(table);
        uint32_t statement_count = load_u32(table + 4);
        int64_t start = -1;
        for (uint32_t p = 2; p < pair_count && start < 0; p++) {
            table = storage_ptr(operation_operand(op, 1));
            ValueHandle label = load_u32(table + 8 * p);
            uint32_t index = load_u32(table + 8 * p + 4);
            OperandGuard case_value(evaluate(label));
            if (strict_equals(subject.value, case_value.value) == VALUE_TRUE)
                start = index;
        }
        if (start < 0 && operation_operand(op, 3) != 0)
            start = load_u32(storage_ptr(operation_operand(op, 1)) + 12);
        if (start >= 0) {
            saved = save_scope_state();
            for (uint32_t i = static_cast<uint32_t>(start); i < statement_count && pending_signal == 0; i++)
                run_statement(load_u32(storage_ptr(operation_operand(op, 2)) + 4 * i));
            if (pending_signal == BREAK_SIGNAL)
                pending_signal = 0;
        }
    } catch (const ScriptJump& jump) {
        if (jump.target != d)
            throw;
        restore_scope_state(saved);
    }
    drop_control_frames(d);
    return VALUE_UNDEFINED;
}
