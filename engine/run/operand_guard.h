// The operands of the operator handlers: a guard that owns an evaluated operand and disposes
// of it with free_if_unreferenced when it goes out of scope, so that a raise in between never
// leaks a temporary; the shortcut for name and number operands; and the test for a temporary
// number whose cell may take the operator's result.
#pragma once

#include "engine/run/evaluator.h"
#include "engine/run/value_place.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/value_cells.h"

struct OperandGuard {
    ValueHandle value;
    explicit OperandGuard(ValueHandle v) : value(v) {}
    OperandGuard(const OperandGuard&) = delete;
    OperandGuard& operator=(const OperandGuard&) = delete;
    ~OperandGuard() { free_if_unreferenced(value); }
    // Hands the value on (as a result) without disposing of it.
    ValueHandle take()
    {
        ValueHandle v = value;
        value = VALUE_UNDEFINED;
        return v;
    }
    // Disposes of the held value now and holds the next one.
    void replace(ValueHandle next)
    {
        ValueHandle old = value;
        value = next;
        if (old != next)
            free_if_unreferenced(old);
    }
};

// evaluate(h), with a variable's name read straight from the variables and a number literal
// given as itself with no place, which is all evaluate does for them. A group of one
// Operation, `(a + b)`, is that Operation evaluated directly: the group's handler only
// evaluates it and returns its value and place, and the Operation sets the running module
// and position itself (a long block would not set the position, so it keeps the general
// path). Only without the debugger, where the group's Operation is no stop point and its
// depth check only guards the stack, which the direct call uses less of.
inline ValueHandle evaluate_operand(ValueHandle h)
{
    if (is_variable_name(h))
        return lookup_variable(h);
    int type = value_type(h);
    if (type == TYPE_INTEGER || type == TYPE_DOUBLE) {
        clear_value_ptr();
        return h;
    }
    if (type == TYPE_OPERATION) {
        uint8_t* op = cell_ptr(h);
#if !SCRIPTRUN_DEBUGGER
        if (operation_opcode(op) == OP_SEQUENCE && operation_count_byte(op) == 1) {
            ValueHandle inner = operation_first(op);
            if (value_type(inner) == TYPE_OPERATION && operation_count_byte(cell_ptr(inner)) != OPERATION_LONG_BLOCK)
                op = cell_ptr(inner);
        }
#endif
        return evaluate_operation(op);
    }
    return evaluate(h);
}

// Whether evaluating the operand makes and frees no cell: a name or a number literal.
inline bool evaluates_in_place(ValueHandle h)
{
    int type = value_type(h);
    return type == TYPE_NAME || type == TYPE_INTEGER || type == TYPE_DOUBLE;
}

// Whether value is a cell of the given number type that nobody holds but the caller's
// `holds` references, so that the caller, which would free it next, may write a result of
// that type into it instead of making a new cell. Only in the run phase, where freed cells
// are handed out again anyway; the load phase keeps making every result new.
inline bool is_spare_number(ValueHandle value, int type, int holds)
{
    return reclaim_mode == 1 && value_type(value) == type && (cell_ptr(value)[0] >> 4) == holds;
}
