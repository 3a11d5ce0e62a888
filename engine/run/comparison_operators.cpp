// The opcode handlers of `!`, the relational and equality operators, `typeof` and
// `instanceof`; the value-level work is in comparison_values.cpp.
#include "engine/run/comparison_operators.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/value_hold.h"

namespace {

// An unheld left value is left as a hold taken and let go would leave it (leave_hold_trace).
template <Comparison test, bool unheld>
ValueHandle compare_pair(ValueHandle left, ValueHandle right)
{
    // Two Integers: compare_values's test, without its look at the other type pairs.
    if (value_type(left) == TYPE_INTEGER && value_type(right) == TYPE_INTEGER) {
        bool truth = test_numbers(test, integer_value(left), integer_value(right));
        if (unheld)
            leave_hold_trace_at(cell_ptr(left));
        return truth ? VALUE_TRUE : VALUE_FALSE;
    }
    if (unheld)
        leave_hold_trace(left);
    return compare_values(left, right, test);
}

// The left value is held while the right operand runs, which may reassign its variable; a
// right operand that evaluates in place runs no code, so the left value needs no hold then.
template <Comparison test>
ValueHandle compare_operands(const uint8_t* operation)
{
    ValueHandle right_operand = operation_operand(operation, 1);
    if (evaluates_in_place(right_operand)) {
        OperandGuard left(evaluate_operand(operation_operand(operation, 0)));
        OperandGuard right(evaluate_operand(right_operand));
        return compare_pair<test, true>(left.value, right.value);
    }
    ValueHold left(evaluate_operand(operation_operand(operation, 0)));
    OperandGuard right(evaluate_operand(right_operand));
    return compare_pair<test, false>(left.value, right.value);
}

ValueHandle strict_compare_operands(const uint8_t* operation)
{
    ValueHold left(evaluate_operand(operation_operand(operation, 0)));
    OperandGuard right(evaluate_operand(operation_operand(operation, 1)));
    return strict_equals(left.value, right.value);
}

ValueHandle invert(ValueHandle truth) { return truth == VALUE_TRUE ? VALUE_FALSE : VALUE_TRUE; }

}  // namespace

ValueHandle not_operator(uint8_t* operation)
{
    OperandGuard operand(evaluate_operand(operation_operand(operation, 0)));
    return is_truthy(operand.value) ? VALUE_FALSE : VALUE_TRUE;
}

ValueHandle equal_operator(uint8_t* operation) { return compare_operands<COMPARE_EQUAL>(operation); }
ValueHandle not_equal_operator(uint8_t* operation) { return invert(compare_operands<COMPARE_EQUAL>(operation)); }
ValueHandle strict_equal_operator(uint8_t* operation) { return strict_compare_operands(operation); }
ValueHandle strict_not_equal_operator(uint8_t* operation) { return invert(strict_compare_operands(operation)); }
ValueHandle less_operator(uint8_t* operation) { return compare_operands<COMPARE_LESS>(operation); }
ValueHandle less_equal_operator(uint8_t* operation) { return compare_operands<COMPARE_LESS_EQUAL>(operation); }
ValueHandle greater_operator(uint8_t* operation) { return compare_operands<COMPARE_GREATER>(operation); }
ValueHandle greater_equal_operator(uint8_t* operation)
{
    return compare_operands<COMPARE_GREATER_EQUAL>(operation);
}

ValueHandle typeof_operator(uint8_t* operation)
{
    OperandGuard operand(evaluate_operand(operation_operand(operation, 0)));
    int32_t length;
    const char* text = typeof_text(operand.value, &length);
    return make_string(text, length);
}

// The right operand is not evaluated: it is the constructor's name as compiled.
ValueHandle instanceof_operator(uint8_t* operation)
{
    OperandGuard operand(evaluate_operand(operation_operand(operation, 0)));
    return is_instance_of(operand.value, operation_operand(operation, 1)) ? VALUE_TRUE : VALUE_FALSE;
}
