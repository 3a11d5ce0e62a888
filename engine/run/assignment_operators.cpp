// =, the compound assignments and ++/--: each finds its place by evaluating the target and
// reading value_ptr at once, refuses a const, and stores through the place.
#include "engine/run/arithmetic_operators.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"
#include "engine/run/scopes.h"
#include "engine/values/value_hold.h"
#include "engine/run/value_place.h"

namespace {

// Evaluates an assignment target with create_on_assign raised; the place is kept before
// anything else is evaluated; a const place raises const_error. The target's value is
// disposed of unless the place holds it. Inline: the place is then read out where it is used.
[[gnu::always_inline]] inline ValuePlace evaluate_target(ValueHandle target, bool create, ErrorId const_error, ValueHandle* current)
{
    clear_value_ptr();
    ValueHandle value;
    if (value_type(target) == TYPE_NAME) {
        value = evaluate_operand(target);  // a variable is found the same with or without create_on_assign
    } else {
        CreateOnAssignScope scope(create ? 1 : 0);
        value = evaluate(target);
    }
    ValuePlace place = value_ptr;
    if (place.const_flag) {
        free_if_unreferenced(value);
        raise_eval_row(const_error);
    }
    *current = value;
    return place;
}

// The value a lastIndex place read out is a new Integer that nothing holds once the store is
// done; every other place holds the value it gave.
void dispose_read_value(const ValuePlace& place, ValueHandle current, ValueHandle result)
{
    if (place.kind == VALUE_PTR_LAST_INDEX && current != result)
        free_if_unreferenced(current);
}

template <ArithCallback callback>
ValueHandle arith_assign_op(uint8_t* op)
{
    bool double_seen = false;
    OperandGuard right(evaluate_operand(operation_operand(op, 1)));
    double b = number_operand(right.value, &double_seen);
    ValueHandle current;
    ValuePlace place = evaluate_target(operation_operand(op, 0), true, ERR_NUMBER_ASSIGN_CONST, &current);
    OperandGuard target(current);
    double a = number_operand(current, &double_seen);
    double x = callback(a, b);
    OperandGuard result(write_number_result(x, double_seen, right.value) ? right.take() : make_number_result(x, double_seen));
    if (place.kind == VALUE_PTR_NONE)
        raise_eval_error(ERR_NUMBER_ASSIGN_NO_PLACE);
    target.take();
    store_into_place(place, add_ref(result.value));
    dispose_read_value(place, current, result.value);
    return result.take();
}

ValueHandle integer_assign_op(uint8_t* op, IntegerCallback callback)
{
    OperandGuard right(evaluate_operand(operation_operand(op, 1)));
    int32_t b = integer_operand(right.value, ERR_BIT_ASSIGN_VALUE_NOT_INTEGER);
    ValueHandle current;
    ValuePlace place = evaluate_target(operation_operand(op, 0), true, ERR_BIT_ASSIGN_CONST, &current);
    OperandGuard target(current);
    int32_t a = integer_operand(current, ERR_BIT_ASSIGN_TARGET_NOT_INTEGER);
    ValueHandle result = make_integer(callback(a, b));
    if (place.kind == VALUE_PTR_NONE) {
        free_if_unreferenced(result);
        raise_eval_error(ERR_INTEGER_ASSIGN_NO_PLACE);
    }
    target.take();
    store_into_place(place, add_ref(result));
    dispose_read_value(place, current, result);
    return result;
}

// ++ and --: the place must hold an Integer (wrapping) or a Float, else other_error.
// Inline into each of the four, where delta and postfix are known.
[[gnu::always_inline]] inline ValueHandle update_op(uint8_t* op, int delta, bool postfix, ErrorId const_error, ErrorId other_error)
{
    ValueHandle current;
    ValuePlace place = evaluate_target(operation_operand(op, 0), false, const_error, &current);
    int type = value_type(current);
    if ((type != TYPE_INTEGER && type != TYPE_DOUBLE) || place.kind == VALUE_PTR_NONE) {
        free_if_unreferenced(current);
        raise_eval_row(other_error);
    }
    // The new number is made with the reference the place will own.
    ValueHandle next;
    uint8_t* cell = alloc_cell(type, &next, 1);
    if (type == TYPE_INTEGER)
        set_integer_value(cell, wrapping_add(integer_value(current), delta));
    else
        set_double_value(cell, double_value(current) + delta);
    uint32_t* word = place_word(place);
    if (postfix && word) {
        // The old value gives up the place's reference without being freed: the result
        // (drop_reference changes the count as drop_ref_keep does, inline).
        store_u32(word, next);
        drop_reference(current);
        return current;
    }
    store_into_place(place, next);
    if (postfix) {
        free_if_unreferenced(next);  // a lastIndex place kept only the number
        return current;
    }
    dispose_read_value(place, current, next);
    return next;
}

}  // namespace

// The right side first, then the target; the new value's reference is added before the old
// value is released, so n = n.next and x = x keep what they store.
ValueHandle assign_operator(uint8_t* op)
{
    ValueHandle target = operation_operand(op, 0);
    ValueHandle value = operation_operand(op, 1);
    if (value_type(target) == TYPE_NAME && value_type(value) == TYPE_OPERATION &&
        operation_opcode(cell_ptr(value)) == OP_ADD && operation_operand(cell_ptr(value), 0) == target)
        add_target = {cell_ptr(value), target};
    OperandGuard right(evaluate(value));
    ValueHandle current;
    ValuePlace place = evaluate_target(operation_operand(op, 0), true, ERR_ASSIGN_CONST, &current);
    if (place.kind == VALUE_PTR_NONE) {
        if (current != right.value)
            free_if_unreferenced(current);
        return right.take();
    }
    store_into_place(place, add_ref(right.value));
    dispose_read_value(place, current, right.value);
    return right.take();
}

// The target first (its place must exist before the right side runs); the container and key
// are held while the right side runs, and the place is found again before the store.
ValueHandle add_assign_operator(uint8_t* op)
{
    ValueHandle current;
    ValuePlace place = evaluate_target(operation_operand(op, 0), true, ERR_ADD_ASSIGN_CONST, &current);
    if (place.kind == VALUE_PTR_NONE) {
        free_if_unreferenced(current);
        raise_eval_error(ERR_BAD_ADD_ASSIGN);
    }
    bool has_container = place.kind == VALUE_PTR_ELEMENT || place.kind == VALUE_PTR_PAIR;
    ValueHold container(has_container ? place.container : VALUE_UNDEFINED);
    OperandGuard right(evaluate_operand(operation_operand(op, 1)));
    if (!resolve_place_again(&place))
        raise_eval_error(ERR_BAD_ADD_ASSIGN);
    ValueHandle left = place.kind == VALUE_PTR_LAST_INDEX ? current : load_u32(place_word(place));
    auto addable = [](ValueHandle v) {
        int t = value_type(v);
        return t == TYPE_INTEGER || t == TYPE_DOUBLE || t == TYPE_STRING;
    };
    if (!addable(left) || !addable(right.value))
        raise_eval_error(ERR_BAD_ADD_ASSIGN_TYPE);
    // A String that only the place holds takes the text in its own storage.
    bool in_place = value_type(left) == TYPE_STRING && ref_count(left) == 1;
    ValueHandle sum;
    if (value_type(left) == TYPE_INTEGER && value_type(right.value) == TYPE_INTEGER &&
        is_spare_number(right.value, TYPE_INTEGER, 0)) {
        // Two Integers: add_values's sum, written into the right side's temporary cell.
        set_integer_value(right.value, wrapping_add(integer_value(left), integer_value(right.value)));
        sum = right.take();
    } else {
        sum = in_place ? join_string_texts(left, &right.value, 1, true) : add_values(left, right.value);
    }
    store_into_place(place, add_ref(sum));
    dispose_read_value(place, current, sum);
    return sum;
}

ValueHandle subtract_assign_operator(uint8_t* op) { return arith_assign_op<subtract_numbers>(op); }
ValueHandle multiply_assign_operator(uint8_t* op) { return arith_assign_op<multiply_numbers>(op); }
ValueHandle divide_assign_operator(uint8_t* op) { return arith_assign_op<divide_numbers>(op); }
ValueHandle modulo_assign_operator(uint8_t* op) { return arith_assign_op<modulo_numbers>(op); }
ValueHandle and_assign_operator(uint8_t* op) { return integer_assign_op(op, and_bits); }
ValueHandle or_assign_operator(uint8_t* op) { return integer_assign_op(op, or_bits); }
ValueHandle xor_assign_operator(uint8_t* op) { return integer_assign_op(op, xor_bits); }

ValueHandle postfix_increment_operator(uint8_t* op)
{
    return update_op(op, 1, true, ERR_POSTFIX_INCREMENT_CONST, ERR_BAD_POSTFIX_INCREMENT);
}
ValueHandle prefix_increment_operator(uint8_t* op)
{
    return update_op(op, 1, false, ERR_PREFIX_INCREMENT_CONST, ERR_BAD_PREFIX_INCREMENT);
}
ValueHandle postfix_decrement_operator(uint8_t* op)
{
    return update_op(op, -1, true, ERR_POSTFIX_DECREMENT_CONST, ERR_BAD_POSTFIX_DECREMENT);
}
ValueHandle prefix_decrement_operator(uint8_t* op)
{
    return update_op(op, -1, false, ERR_PREFIX_DECREMENT_CONST, ERR_BAD_PREFIX_DECREMENT);
}
