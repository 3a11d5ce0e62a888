// Truthiness, the relational and equality operators, `typeof` and `instanceof`: the
// value-level cores (also used by the statements, `switch` and debugger conditions) and
// their opcode handlers. None of them raises.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// 1 when the value counts as true in a condition, else 0.
int is_truthy(ValueHandle value);

enum Comparison : uint8_t {
    COMPARE_EQUAL,
    COMPARE_LESS,
    COMPARE_LESS_EQUAL,
    COMPARE_GREATER,
    COMPARE_GREATER_EQUAL,
};
// The test on two numbers.
inline bool test_numbers(Comparison test, double a, double b)
{
    switch (test) {
    case COMPARE_EQUAL: return a == b;
    case COMPARE_LESS: return a < b;
    case COMPARE_LESS_EQUAL: return a <= b;
    case COMPARE_GREATER: return a > b;
    case COMPARE_GREATER_EQUAL: return a >= b;
    }
    return false;
}

// The relational operators and `==` on two evaluated values: numbers as doubles, a number
// against a String by the String's number (false for every comparison when it holds none),
// Strings by unsigned bytes, any other pair by identity. Returns VALUE_TRUE or VALUE_FALSE.
ValueHandle compare_values(ValueHandle left, ValueHandle right, Comparison test);
// `===`: Integers and Floats of one kind by number, Strings by bytes, the rest by identity.
ValueHandle strict_equals(ValueHandle left, ValueHandle right);

// The text that `typeof` gives for a value (not owned by the caller; length in *length).
const char* typeof_text(ValueHandle value, int32_t* length);
// Whether the value is an instance of the named constructor, or of the class its Object was
// made with. name is the right operand as compiled; only a name handle can match.
bool is_instance_of(ValueHandle value, uint32_t name);

ValueHandle not_operator(uint8_t* operation);
ValueHandle equal_operator(uint8_t* operation);
ValueHandle not_equal_operator(uint8_t* operation);
ValueHandle strict_equal_operator(uint8_t* operation);
ValueHandle strict_not_equal_operator(uint8_t* operation);
ValueHandle less_operator(uint8_t* operation);
ValueHandle less_equal_operator(uint8_t* operation);
ValueHandle greater_operator(uint8_t* operation);
ValueHandle greater_equal_operator(uint8_t* operation);
ValueHandle typeof_operator(uint8_t* operation);
ValueHandle instanceof_operator(uint8_t* operation);
