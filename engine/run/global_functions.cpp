// The global conversion functions compiled to their own opcodes: Number, String, parseInt,
// parseFloat, Integer, Float, Array and Error/Exception. Each evaluates its operands itself
// and disposes of them; the URI coders, eval and new have files of their own.
#include <string>

#include "engine/values/array_building.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/number_parsing.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/global_functions.h"
#include "engine/compile/literals.h"
#include "engine/values/number_conversion.h"
#include "engine/run/operand_guard.h"
#include "engine/values/value_clone.h"
#include "engine/values/value_hold.h"
#include "engine/values/value_text.h"

namespace {

constexpr int32_t STRING_TEXT_BYTES = buffer_size(8192, 32);

[[noreturn]] void raise_bad_number_argument() { raise_eval_error(ERR_BAD_NUMBER_ARGUMENT); }
[[noreturn]] void raise_bad_exception() { raise_eval_error(ERR_BAD_EXCEPTION); }

// A String read as a number: one sign, then a number literal that takes up the whole text.
ValueHandle read_number_text(ValueHandle string)
{
    std::string text(string_text(string), static_cast<size_t>(string_length(string)));
    const char* p = text.c_str();
    const char* end = p + text.size();
    int sign = 1;
    if (*p == '+' || *p == '-') {
        sign = *p == '-' ? -1 : 1;
        p++;
    }
    if (p == end)
        return make_integer(0);
    ValueHandle number;
    p = read_number_literal(p, &number, sign);  // a malformed number raises 1405
    if (p != end) {
        free_if_unreferenced(number);
        raise_bad_number_argument();
    }
    return number;
}

}  // namespace

ValueHandle make_array_of_copies(const ValueHandle* operands, int32_t n)
{
    OperandGuard result(make_empty_array(n));  // a raise part way frees the copies stored so far
    for (int32_t i = 0; i < n; i++) {
        OperandGuard value(evaluate(operands[i]));
        ValueHandle copy = clone_value(value.value);
        int type = value_type(copy);
        if (type != TYPE_ERROR && type != TYPE_REGEXP)
            add_ref(copy);  // a shared error or RegExp already carries the array's reference
        append_element(result.value, copy);
    }
    return result.take();
}

// Number(x): Integers and Floats copied, Strings read as numbers; the empty String is 0.
ValueHandle to_number(uint8_t* op)
{
    if (operation_count(op) == 0)
        return make_integer(0);
    OperandGuard value(evaluate(operation_operand(op, 0)));
    switch (value_type(value.value)) {
    case TYPE_INTEGER: return make_integer(integer_value(value.value));
    case TYPE_DOUBLE: return make_double(double_value(value.value));
    case TYPE_STRING: return read_number_text(value.value);
    default: raise_bad_number_argument();
    }
}

// String(x): a new String of the value's text; the empty String without an argument.
ValueHandle to_string(uint8_t* op)
{
    if (operation_count(op) == 0)
        return make_string("", 0);
    char initial[STRING_TEXT_BYTES];
    TextBuilder buffer(initial, sizeof initial);
    int32_t length;
    char* text;
    {
        OperandGuard value(evaluate(operation_operand(op, 0)));
        text = value_to_text(value.value, &length, buffer);
    }
    return make_string(text, length);
}

ValueHandle parse_float_operator(uint8_t* op)
{
    OperandGuard value(evaluate(operation_operand(op, 0)));
    return number_parse_float(value.value, value_type(value.value));
}

// parseInt() reads the text of undefined, which holds no number. The value is held while
// the radix runs, which may reassign its variable.
ValueHandle parse_int_operator(uint8_t* op)
{
    int32_t count = operation_count(op);
    ValueHold value(count > 0 ? evaluate(operation_operand(op, 0)) : VALUE_UNDEFINED);
    OperandGuard radix(count > 1 ? evaluate(operation_operand(op, 1)) : VALUE_UNDEFINED);
    ValueHandle args[2] = {value.value, radix.value};
    return number_parse_int(value.value, value_type(value.value), args, count);
}

ValueHandle integer_call(uint8_t* op)
{
    int32_t count = operation_count(op);
    if (count > 1)
        raise_eval_error(ERR_INTEGER_ARGUMENT_COUNT);
    if (count == 0)
        return make_integer(0);
    OperandGuard value(evaluate(operation_operand(op, 0)));
    return to_integer(value.value);
}

ValueHandle float_call(uint8_t* op)
{
    int32_t count = operation_count(op);
    if (count > 1)
        raise_eval_error(ERR_FLOAT_ARGUMENT_COUNT);
    if (count == 0)
        return make_double(0.0);
    OperandGuard value(evaluate(operation_operand(op, 0)));
    return to_float(value.value);
}

// Array(e1, ..., en): a new Array of copies of the values; Array(5) is [5].
ValueHandle array_call(uint8_t* op)
{
    int32_t n = operation_count(op);
    ValueHandle operands[256];
    for (int32_t i = 0; i < n; i++)
        operands[i] = operation_operand(op, i);
    return make_array_of_copies(operands, n);
}

// Error(message[, code]) and Exception(...): an error value with no code, a text code or an
// Integer code. The message is held while the code runs, which may reassign its variable.
ValueHandle make_error_value(uint8_t* op)
{
    int32_t count = operation_count(op);
    if (count < 1 || count > 2)
        raise_bad_exception();
    ValueHold message(evaluate(operation_operand(op, 0)));
    if (value_type(message.value) != TYPE_STRING)
        raise_bad_exception();
    if (count == 1)
        return make_error_record(ERROR_ORIGIN_NONE, "", 0, string_text(message.value), string_length(message.value));
    OperandGuard code(evaluate(operation_operand(op, 1)));
    switch (value_type(code.value)) {
    case TYPE_STRING:
        return make_error_record(ERROR_ORIGIN_TEXT, string_text(code.value), string_length(code.value),
                                 string_text(message.value), string_length(message.value));
    case TYPE_INTEGER: {
        std::string digits = std::to_string(integer_value(code.value));
        return make_error_record(ERROR_ORIGIN_NUMBER, digits.c_str(), static_cast<int32_t>(digits.size()),
                                 string_text(message.value), string_length(message.value));
    }
    default: raise_bad_exception();
    }
}
