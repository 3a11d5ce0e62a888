// The value-level cores of the comparison, logic and type operators: truthiness, ordering
// and equality by type pair, the texts of `typeof` and the table of `instanceof`. The
// handlers are in comparison_operators.cpp.
#include <cstdlib>
#include <cstring>

#include "engine/run/comparison_operators.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/name_table.h"

namespace {

constexpr int NUMBER_TEXT_BUFFER = 512;  // a String compared with a number is cut to 511 bytes

bool is_number_type(int type) { return type == TYPE_INTEGER || type == TYPE_DOUBLE; }
// Callers test is_number_type first: anything that is not an Integer is read as a Float cell here.
double number_of(ValueHandle value)
{
    return value_type(value) == TYPE_INTEGER ? integer_value(value) : double_value(value);
}
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Only the sign of order counts, since memcmp may return a value of any size.
bool test_order(Comparison test, int order)
{
    switch (test) {
    case COMPARE_EQUAL: return order == 0;
    case COMPARE_LESS: return order < 0;
    case COMPARE_LESS_EQUAL: return order <= 0;
    case COMPARE_GREATER: return order > 0;
    case COMPARE_GREATER_EQUAL: return order >= 0;
    }
    return false;
}

// The number a String holds between blanks and tabs; false when anything else is left.
// An empty or all-blank String holds 0.
bool read_string_number(ValueHandle value, double* number)
{
    // A local copy is needed because strtod wants a terminating 0, which is also written over
    // trailing blanks. The cut to 511 bytes leaves room for it.
    char buffer[NUMBER_TEXT_BUFFER];
    int32_t n = string_length(value);
    if (n > NUMBER_TEXT_BUFFER - 1)
        n = NUMBER_TEXT_BUFFER - 1;
    std::memcpy(buffer, string_text(value), static_cast<size_t>(n));
    while (n > 0 && is_blank(buffer[n - 1]))
        n--;
    buffer[n] = 0;
    char* start = buffer;
    // Stops at the terminator at the latest, since 0 is not a blank.
    while (is_blank(*start))
        start++;
    if (start == buffer + n) {
        *number = 0;
        return true;
    }
    char* end;
    *number = std::strtod(start, &end);
    // The number must reach the end of the trimmed text: "12 " is trimmed to n = 2 and strtod
    // stops at 2, so it holds 12; "12px" has n = 4 but strtod stops at 2, so it holds none. What
    // counts as a number is up to strtod, so "1e3" gives 1000.
    return end == buffer + n;
}

// Byte order of two Strings, unsigned, the shorter first when one is the start of the other.
int order_strings(ValueHandle left, ValueHandle right)
{
    int32_t a = string_length(left);
    int32_t b = string_length(right);
    // Only the common length is compared, so "ab" against "abc" gives 0 here and the lengths then
    // decide: 2 < 3 returns -1.
    int order = std::memcmp(string_text(left), string_text(right), static_cast<size_t>(a < b ? a : b));
    if (order != 0)
        return order;
    return a < b ? -1 : a > b ? 1 : 0;
}

ValueHandle truth(bool b) { return b ? VALUE_TRUE : VALUE_FALSE; }

}  // namespace

int is_truthy(ValueHandle value)
{
    switch (value_type(value)) {
    case TYPE_NAME:
        // Among names only `true` is truthy; undefined, null and false all give 0.
        return (value & 0xFFFFFF) == ID_TRUE;
    case TYPE_INTEGER:
        return integer_value(value) != 0;
    case TYPE_DOUBLE:
        return double_value(value) != 0.0;  // a Float NaN is unequal to 0, so truthy
    case TYPE_STRING:
        return string_length(value) != 0;
    case TYPE_ARRAY:
    case TYPE_KEYED:
        // An empty Array is falsy, unlike in standard JavaScript; so is an Object with a count of
        // 0 below.
        return array_count(value) != 0;
    case TYPE_OBJECT:
        return object_count(value) != 0;
    case TYPE_SQL:
    case TYPE_CONNECTION:
    case TYPE_DATE:
    case TYPE_ERROR:
    case TYPE_REGEXP:
    case TYPE_OPERATION:
    case TYPE_FUNCTION:
        return 1;
    default:  // index keys, and type 4, which is never made
        return 0;
    }
}

ValueHandle compare_values(ValueHandle left, ValueHandle right, Comparison test)
{
    int lt = value_type(left);
    int rt = value_type(right);
    // A NaN on either side makes all five tests false, so `!=`, which inverts the equality result,
    // gives true.
    if (is_number_type(lt) && is_number_type(rt))
        return truth(test_numbers(test, number_of(left), number_of(right)));
    if (is_number_type(lt) && rt == TYPE_STRING) {
        double b;
        // b is used only after a successful read. With "abc" both `<` and `>=` are false.
        return truth(read_string_number(right, &b) && test_numbers(test, number_of(left), b));
    }
    // The operands keep their sides, so that the test needs no mirroring: "10" < 9 asks whether 10
    // < 9.
    if (lt == TYPE_STRING && is_number_type(rt)) {
        double a;
        return truth(read_string_number(left, &a) && test_numbers(test, a, number_of(right)));
    }
    // Two Strings compare as text even when both hold numbers: "10" < "9" is true because the byte
    // '1' comes before '9'.
    if (lt == TYPE_STRING && rt == TYPE_STRING)
        return truth(test_order(test, order_strings(left, right)));
    // The test plays no part for these pairs: the same value on both sides gives true for every
    // operator. The top four bits of the handles are ignored.
    return truth((left & 0x0FFFFFFF) == (right & 0x0FFFFFFF));
}

ValueHandle strict_equals(ValueHandle left, ValueHandle right)
{
    int lt = value_type(left);
    int rt = value_type(right);
    if (lt == TYPE_INTEGER && rt == TYPE_INTEGER)
        return truth(integer_value(left) == integer_value(right));
    // Decided before the identity test below, so a NaN is not strictly equal even to itself.
    if (lt == TYPE_DOUBLE && rt == TYPE_DOUBLE)
        return truth(double_value(left) == double_value(right));
    if (lt == TYPE_STRING && rt == TYPE_STRING)
        return truth(order_strings(left, right) == 0);
    // Values of different types end here and are unequal, so Integer 1 === Float 1.0 is false. The
    // whole handles are compared, with no bits masked off.
    return truth(left == right);
}

const char* typeof_text(ValueHandle value, int32_t* length)
{
    // Stays in place for types without a case below, such as Arrays and Dates, and for Objects
    // without a class name.
    const char* text = "object";
    switch (value_type(value)) {
    case TYPE_NAME: {
        uint32_t id = value & 0xFFFFFF;
        text = id == ID_UNDEFINED                  ? "undefined"
               : id == ID_TRUE || id == ID_FALSE ? "boolean"
               : id == ID_NULL                   ? "object"
                                                 : "symbol";
        break;
    }
    case TYPE_INTEGER:
    case TYPE_DOUBLE:
        text = "number";
        break;
    case TYPE_STRING:
        text = "string";
        break;
    case TYPE_FUNCTION:
        text = "function";
        break;
    case TYPE_OBJECT: {
        // An Object made with a class reports that class's name instead of "object"; the length
        // comes from the name table, hence the early return.
        uint32_t class_id = object_class_name(value);
        if (class_id != 0) {
            *length = name_length(class_id);
            return name_text(class_id);
        }
        break;
    }
    default:
        break;
    }
    *length = static_cast<int32_t>(std::strlen(text));
    return text;
}

bool is_instance_of(ValueHandle value, uint32_t name)
{
    uint32_t id = name & 0x0FFFFFFF;  // anything but a name keeps type bits and matches no id
    // Decided before the value is looked at, so it holds for numbers and undefined too.
    if (id == ID_OBJECT)
        return true;
    switch (value_type(value)) {
    case TYPE_INTEGER:
    case TYPE_DOUBLE:
        return id == ID_NUMBER;
    case TYPE_CONNECTION:
        return id == ID_CONNECTION;
    case TYPE_DATE:
        return id == ID_DATE;
    case TYPE_REGEXP:
        return id == ID_REGEXP;
    case TYPE_STRING:
        return id == ID_STRING;
    case TYPE_ARRAY:
    case TYPE_KEYED:
        return id == ID_ARRAY;
    case TYPE_FUNCTION:
        return id == ID_FUNCTION;
    case TYPE_OBJECT: {
        uint32_t class_id = object_class_name(value);
        // Every Object matches ID_HASH, whatever its class. A class id of 0 means no class and
        // must not match a name.
        return id == ID_HASH || (class_id != 0 && id == class_id);
    }
    default:
        return false;
    }
}
