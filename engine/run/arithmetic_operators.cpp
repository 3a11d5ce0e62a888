// The opcode handlers of `+`, `-`, `*`, `/`, `%`, `**`, the bit operators and the shifts.
// A run of one operator is one Operation with all its operands, folded left to right; the
// value-level work is in arithmetic_values.cpp.
#include "engine/run/arithmetic_operators.h"
#include "engine/run/evaluator.h"
#include "engine/run/value_place.h"
#include "engine/values/errors.h"
#include "engine/run/operand_guard.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/value_hold.h"

namespace {

// Every step of the fold computes in doubles; the result's kind is decided once at the end.
// A pair of Integers takes integer_arith, which gives the same number.
// A temporary number operand's cell takes the result when the types agree (is_spare_number).
// Such an operand is kept instead of freed only when every later operand evaluates in place,
// so that no cell is made or freed while it is kept.
template <ArithCallback callback>
ValueHandle arith_fold(const uint8_t* operation)
{
    bool double_seen = false;
    int32_t n = operation_count(operation);
    int32_t settled = n - 1;  // the operands after this one evaluate in place
    while (settled > 0 && evaluates_in_place(operation_operand(operation, settled)))
        settled--;
    OperandGuard spare(VALUE_UNDEFINED);
    double x = 0;
    bool integer_pair = false;  // two operands, both Integers: the result is pair_result
    int32_t first = 0;
    int32_t pair_result = 0;
    for (int32_t i = 0; i < n; i++) {
        OperandGuard next(evaluate_operand(operation_operand(operation, i)));
        ValueHandle value = next.value;
        int type = value_type(value);
        int32_t number = type == TYPE_INTEGER ? integer_value(value) : 0;
        double y = type == TYPE_INTEGER ? number : number_operand(value, &double_seen);
        if (i == 0) {
            x = y;
            first = number;
            integer_pair = type == TYPE_INTEGER && n == 2;
        } else if (integer_pair && type == TYPE_INTEGER) {
            pair_result = integer_arith<callback>(first, number);
        } else {
            integer_pair = false;
            x = callback(x, y);
        }
        if (i >= settled && (type == TYPE_INTEGER || type == TYPE_DOUBLE) && is_spare_number(value, type, 0))
            spare.value = next.take();  // later operands, names and literals, are never temporaries
    }
    if (integer_pair) {
        if (spare.value != VALUE_UNDEFINED) {  // a spare Integer, as both operands are
            set_integer_value(spare.value, pair_result);
            return spare.take();
        }
        spare.replace(VALUE_UNDEFINED);
        return make_integer(pair_result);
    }
    if (write_number_result(x, double_seen, spare.value))
        return spare.take();
    spare.replace(VALUE_UNDEFINED);  // freed before the result is made, as the operands are
    return make_number_result(x, double_seen);
}

// The first operand must be an Integer (2257) before the next is evaluated, every further
// one too (2260).
ValueHandle integer_fold(const uint8_t* operation, IntegerCallback callback)
{
    int32_t n = operation_count(operation);
    int32_t x;
    {
        OperandGuard first(evaluate_operand(operation_operand(operation, 0)));
        x = integer_operand(first.value, ERR_BIT_OPERAND_NOT_INTEGER);
    }
    for (int32_t i = 1; i < n; i++) {
        OperandGuard next(evaluate_operand(operation_operand(operation, i)));
        x = callback(x, integer_operand(next.value, ERR_NEXT_BIT_OPERAND_NOT_INTEGER));
    }
    return make_integer(x);
}

// The left value is held while the right operand runs, which may reassign its variable.
ValueHandle shift_op(const uint8_t* operation, IntegerCallback callback)
{
    ValueHold left(evaluate_operand(operation_operand(operation, 0)));
    integer_operand(left.value, ERR_SHIFTED_NOT_INTEGER);
    OperandGuard right(evaluate_operand(operation_operand(operation, 1)));
    return shift_values(left.value, right.value, callback);
}

}  // namespace

AddTarget add_target = {nullptr, VALUE_UNDEFINED};

namespace {

// Whether the String held by the run is the target variable's and nobody else's: the
// variable (not const) still holds it, and it has no holder but the variable and the run.
bool only_target_holds(ValueHandle target, ValueHandle string)
{
    if (target == VALUE_UNDEFINED || ref_count(string) != 2)
        return false;
    return lookup_variable(target) == string && !value_ptr.const_flag;
}

// first + the operand, which is a name or number literal: it runs no code and makes or frees
// no cell, so first needs no hold while it is read, and is left as a hold would leave it.
// The cells are made and freed in the order of add_operator's run (the sum, then first,
// then the operand).
ValueHandle add_in_place_operand(ValueHandle first, ValueHandle operand)
{
    OperandGuard left(first);
    OperandGuard right(evaluate_operand(operand));
    ValueHandle sum;
    if (value_type(first) == TYPE_INTEGER && value_type(right.value) == TYPE_INTEGER) {
        int32_t number = wrapping_add(integer_value(first), integer_value(right.value));
        leave_hold_trace_at(cell_ptr(first));
        if (is_spare_number(first, TYPE_INTEGER, 0)) {
            set_integer_value(first, number);
            return left.take();
        }
        if (is_spare_number(right.value, TYPE_INTEGER, 0)) {
            set_integer_value(right.value, number);
            return right.take();
        }
        sum = make_integer(number);
    } else {
        leave_hold_trace(first);
        sum = add_values(first, right.value);
    }
    left.replace(VALUE_UNDEFINED);
    return sum;
}

}  // namespace

// The value so far is held while the next operand runs: that operand may reassign the
// variable the first value was read from, which would free the value under the chain.
// Once the value so far is a String, each later operand only adds its text (a type that
// `+` does not take raises as soon as it is evaluated): the operands are held while the
// later ones run and the texts are joined once at the end. When the run is assigned back to
// its first operand's variable and nothing else holds that String, it grows in place.
ValueHandle add_operator(uint8_t* operation)
{
    ValueHandle target = add_target.operation == operation ? add_target.variable : VALUE_UNDEFINED;
    add_target = {nullptr, VALUE_UNDEFINED};
    int32_t n = operation_count(operation);
    ValueHandle first = evaluate_operand(operation_operand(operation, 0));
    if (n == 2 && value_type(first) != TYPE_STRING && evaluates_in_place(operation_operand(operation, 1)))
        return add_in_place_operand(first, operation_operand(operation, 1));
    ValueHold result(first);
    int32_t i = 1;
    for (; i < n && value_type(result.value) != TYPE_STRING; i++) {
        OperandGuard next(evaluate_operand(operation_operand(operation, i)));
        // Two Integers: the sum add_values makes, written into a temporary operand's cell
        // where there is one (the value so far when only this run holds it), else new.
        if (value_type(result.value) == TYPE_INTEGER && value_type(next.value) == TYPE_INTEGER) {
            int32_t sum = wrapping_add(integer_value(result.value), integer_value(next.value));
            if (is_spare_number(result.value, TYPE_INTEGER, 1)) {
                set_integer_value(result.value, sum);
                continue;
            }
            if (is_spare_number(next.value, TYPE_INTEGER, 0)) {
                set_integer_value(next.value, sum);
                result.replace(next.take());
                continue;
            }
            result.replace(make_integer(sum));
            continue;
        }
        result.replace(add_values(result.value, next.value));
    }
    if (i == n)
        return result.take();
    HeldValues<255> rest;  // the later operands of the run
    for (; i < n; i++) {
        rest.hold(evaluate_operand(operation_operand(operation, i)));
        if (!joins_after_string(rest.values[rest.count - 1]))
            raise_eval_error(ERR_BAD_ADD_TYPE);
    }
    bool in_place = only_target_holds(target, result.value);
    result.replace(join_string_texts(result.value, rest.values, rest.count, in_place));
    return result.take();
}

ValueHandle subtract_operator(uint8_t* operation) { return arith_fold<subtract_numbers>(operation); }
ValueHandle multiply_operator(uint8_t* operation) { return arith_fold<multiply_numbers>(operation); }
ValueHandle divide_operator(uint8_t* operation) { return arith_fold<divide_numbers>(operation); }
ValueHandle modulo_operator(uint8_t* operation) { return arith_fold<modulo_numbers>(operation); }
ValueHandle power_operator(uint8_t* operation) { return arith_fold<power_numbers>(operation); }

ValueHandle bit_and_operator(uint8_t* operation) { return integer_fold(operation, and_bits); }
ValueHandle bit_or_operator(uint8_t* operation) { return integer_fold(operation, or_bits); }
ValueHandle bit_xor_operator(uint8_t* operation) { return integer_fold(operation, xor_bits); }

ValueHandle bit_not_operator(uint8_t* operation)
{
    OperandGuard operand(evaluate_operand(operation_operand(operation, 0)));
    ValueHandle result = invert_integer(operand.value);
    if (result == operand.value)
        operand.take();  // the temporary itself became the result
    return result;
}

ValueHandle shift_left_operator(uint8_t* operation) { return shift_op(operation, shift_left_bits); }
ValueHandle shift_right_operator(uint8_t* operation) { return shift_op(operation, shift_right_bits); }
ValueHandle unsigned_shift_right_operator(uint8_t* operation)
{
    return shift_op(operation, unsigned_shift_right_bits);
}
