// The arithmetic, concatenation and bit operators: the value-level cores (also used by the
// compound assignments) and the opcode handlers that evaluate operands and fold them.
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/run/operand_guard.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/number_conversion.h"
#include "engine/values/value_cells.h"

// The sum of two Integers, wrapping around at 32 bits.
inline int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// `+` of two evaluated values by their pair of types: Integer sum (wrapping), Float sum, or a
// new String of both texts. Raises 2240 for any other pair. The result is always new.
ValueHandle add_values(ValueHandle left, ValueHandle right);

// Whether `+` takes the value after a String: a name, a number or a String.
bool joins_after_string(ValueHandle value);
// The String followed by the texts of the n values (each one joins_after_string takes).
// With grow_in_place (nothing but the caller holds the String) the
// String's own storage takes the texts, moving to storage half as large again when it has
// no room, and the String itself is the result; otherwise the result is a new String
// (capacity length + 8).
ValueHandle join_string_texts(ValueHandle string, const ValueHandle* values, int32_t n, bool grow_in_place);

// The number of an operand of `-`, `*`, `/`, `%`, `**`: Integers and Floats as they are,
// Strings read whole as a number (the empty String is 0). Sets *double_seen when a Float,
// or a String holding '.', took part. Raises 2305 for a String that is not a number, 2310
// for any other type.
double number_operand(ValueHandle value, bool* double_seen);

// The arithmetic callbacks, computed in double precision; inline, so that a fold made for
// one of them computes it in place.
using ArithCallback = double (*)(double a, double b);
inline double subtract_numbers(double a, double b) { return a - b; }
inline double multiply_numbers(double a, double b) { return a * b; }
// Raises 2330 when b is zero.
inline double divide_numbers(double a, double b)
{
    if (b == 0)
        raise_eval_error(ERR_DIVISION_BY_ZERO);
    return a / b;
}
// Floored, the sign follows the divisor. A zero divisor is refused as for `/`: the floored
// formula would give NaN.
inline double modulo_numbers(double a, double b)
{
    if (b == 0)
        raise_eval_error(ERR_DIVISION_BY_ZERO);
    return a - std::floor(a / b) * b;
}
double power_numbers(double a, double b);

// double_to_int32 of an exact integer: itself within 32 bits, else INT32_MIN.
inline int32_t int64_to_int32(int64_t x)
{
    return x >= INT32_MIN && x <= INT32_MAX ? static_cast<int32_t>(x) : INT32_MIN;
}
// double_to_int32(callback(a, b)) for two Integers, which make_number_result gives them.
// `-` and `%` are exact in doubles (every value on the way is below 2^33: floor(a / b) is
// the floor of the exact quotient, as a rounded quotient of numbers below 2^53 cannot reach
// the next integer), so 64-bit integers give the same number. The double product rounds
// only above 2^53, where both forms are far outside 32 bits.
template <ArithCallback callback>
int32_t integer_arith(int32_t a, int32_t b)
{
    return double_to_int32(callback(a, b));
}
template <>
inline int32_t integer_arith<subtract_numbers>(int32_t a, int32_t b)
{
    return int64_to_int32(static_cast<int64_t>(a) - b);
}
template <>
inline int32_t integer_arith<multiply_numbers>(int32_t a, int32_t b)
{
    return int64_to_int32(static_cast<int64_t>(a) * b);
}
template <>
inline int32_t integer_arith<modulo_numbers>(int32_t a, int32_t b)
{
    if (b == 0)
        raise_eval_error(ERR_DIVISION_BY_ZERO);
    int64_t r = static_cast<int64_t>(a) % b;
    return static_cast<int32_t>(r != 0 && (r < 0) != (b < 0) ? r + b : r);
}

// A new Float of x when a double took part, else a new Integer of x truncated toward zero.
ValueHandle make_number_result(double x, bool double_seen);
// Writes the number make_number_result would give into cell when that is a temporary of the
// result's type (is_spare_number), which its owner then hands on as the result; false, and
// nothing written, otherwise.
inline bool write_number_result(double x, bool double_seen, ValueHandle cell)
{
    if (!double_seen && is_spare_number(cell, TYPE_INTEGER, 0)) {
        set_integer_value(cell, double_to_int32(x));
        return true;
    }
    if (double_seen && is_spare_number(cell, TYPE_DOUBLE, 0)) {
        set_double_value(cell, x);
        return true;
    }
    return false;
}
// One step of an arithmetic fold over two evaluated values.
ValueHandle arith_values(ValueHandle left, ValueHandle right, ArithCallback callback);

// The 32-bit callbacks of the bit operators and shifts. Shift counts are taken mod 32.
using IntegerCallback = int32_t (*)(int32_t a, int32_t b);
int32_t and_bits(int32_t a, int32_t b);
int32_t or_bits(int32_t a, int32_t b);
int32_t xor_bits(int32_t a, int32_t b);
int32_t shift_left_bits(int32_t a, int32_t b);
int32_t shift_right_bits(int32_t a, int32_t b);
int32_t unsigned_shift_right_bits(int32_t a, int32_t b);

// The number of an Integer operand; any other type raises error (a row whose text is
// "オペランド不正(非整数)").
int32_t integer_operand(ValueHandle value, ErrorId error);
// `&`, `|`, `^` on two evaluated values: both must be Integers (2257 left, 2260 right).
ValueHandle integer_values(ValueHandle left, ValueHandle right, IntegerCallback callback);
// A shift of two evaluated values: Integers (2265 left, 2270 right), count not negative (2275).
ValueHandle shift_values(ValueHandle left, ValueHandle right, IntegerCallback callback);
// `~`: an Integer (2280); a temporary is inverted in place and returned.
ValueHandle invert_integer(ValueHandle value);

// The `+` run about to be evaluated and the variable it is assigned back to, when its first
// operand is that same variable (s = s + x + ...); the `+` handler of that run takes them
// and clears them.
struct AddTarget {
    const uint8_t* operation;
    ValueHandle variable;
};
extern AddTarget add_target;
ValueHandle add_operator(uint8_t* operation);
ValueHandle subtract_operator(uint8_t* operation);
ValueHandle multiply_operator(uint8_t* operation);
ValueHandle divide_operator(uint8_t* operation);
ValueHandle modulo_operator(uint8_t* operation);
ValueHandle power_operator(uint8_t* operation);
ValueHandle bit_and_operator(uint8_t* operation);
ValueHandle bit_or_operator(uint8_t* operation);
ValueHandle bit_xor_operator(uint8_t* operation);
ValueHandle bit_not_operator(uint8_t* operation);
ValueHandle shift_left_operator(uint8_t* operation);
ValueHandle shift_right_operator(uint8_t* operation);
ValueHandle unsigned_shift_right_operator(uint8_t* operation);
