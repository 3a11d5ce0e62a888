// Completion of statements: break, continue and return in statement position travel as a
// pending signal that the statement runners check after each statement; the same words in
// an expression, and every throw and raised error, travel as a ScriptJump exception.
#pragma once
#include <cstdint>

#include "engine/values/control_stack.h"
#include "engine/values/value_cells.h"

// 0, or BREAK_SIGNAL, CONTINUE_SIGNAL, RETURN_NONE_SIGNAL or a returned value (which holds
// one reference until its receiver takes it).
extern uint32_t pending_signal;

// Evaluates one statement of a statement list and disposes of its value; a break, continue
// or return there sets pending_signal instead of jumping.
void run_statement(ValueHandle statement);

// Evaluates a condition (of an if, a loop, ? : or && and ||) and disposes of its value: true
// when the value is truthy.
bool test_condition(ValueHandle condition);

// One reference on a jump's value from its arrival until it is bound or passed on: a raised
// error arrives unreferenced, a thrown or returned value with the reference its sender took.
struct ArrivedValue {
    uint32_t value;
    explicit ArrivedValue(uint32_t v) : value(v)
    {
        if (holds_reference() && ref_count(value) == 0)
            add_ref(value);
    }
    // A value whose sender has already taken the reference (add_ref leaves no count at 0).
    struct Referenced {};
    ArrivedValue(uint32_t v, Referenced) : value(v) {}
    ArrivedValue(const ArrivedValue&) = delete;
    ArrivedValue& operator=(const ArrivedValue&) = delete;
    ~ArrivedValue()
    {
        if (holds_reference())
            release_value(value);
    }
    bool holds_reference() const
    {
        return !is_signal(value) && value != VALUE_UNDEFINED && value_type(value) != TYPE_NAME &&
               value_type(value) != TYPE_INDEX_KEY;
    }
    // Hands the value and its reference on (to a jump or a pending signal).
    uint32_t pass()
    {
        uint32_t v = value;
        value = VALUE_UNDEFINED;
        return v;
    }
};
