// The value-level cores of the arithmetic, concatenation and bit operators: type pairs of
// `+`, operand numbers, the arithmetic and 32-bit callbacks. The handlers that evaluate and
// fold operands are in arithmetic_operators.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/run/arithmetic_operators.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/number_conversion.h"

namespace {

// The text of a `+` operand: a name's text, "%d", the Float text or the String itself.
// Returns false for a type that `+` does not take. Number texts are written into scratch.
bool find_operand_text(ValueHandle value, char* scratch, const char** text, int32_t* length)
{
    switch (value_type(value)) {
    case TYPE_NAME: {
        uint32_t id = value & 0xFFFFFF;
        *text = name_text(id);
        *length = name_length(id);
        return true;
    }
    case TYPE_INTEGER:
        *length = write_int32_text(integer_value(value), scratch);
        *text = scratch;
        return true;
    case TYPE_DOUBLE:
        *length = write_double_text(double_value(value), scratch);
        *text = scratch;
        return true;
    case TYPE_STRING:
        *text = string_text(value);
        *length = string_length(value);
        return true;
    default:
        return false;
    }
}

// A new String of the two texts one after the other (capacity length + 8).
ValueHandle make_joined_string(const char* left, int32_t left_length, const char* right, int32_t right_length)
{
    int64_t n = static_cast<int64_t>(left_length) + right_length;
    if (n > INT32_MAX - 16)
        raise_eval_error(ERR_NO_MEMORY);
    auto length = static_cast<int32_t>(n);
    uint8_t* storage;
    StorageHandle text = alloc_storage(length + 12, &storage);
    std::memcpy(storage, left, static_cast<size_t>(left_length));
    std::memcpy(storage + left_length, right, static_cast<size_t>(right_length));
    storage[length] = 0;
    ValueHandle handle;
    uint8_t* cell = alloc_cell(TYPE_STRING, &handle, 0);
    set_string_storage(cell, text);
    set_string_capacity(cell, length + 8);
    set_string_length(cell, length);
    return handle;
}

bool is_number_type(int type) { return type == TYPE_INTEGER || type == TYPE_DOUBLE; }

// Writes the texts of the n values one after the other from out on.
void write_operand_texts(char* out, const ValueHandle* values, int32_t n)
{
    char scratch[DOUBLE_TEXT_BYTES];
    for (int32_t i = 0; i < n; i++) {
        const char* text;
        int32_t length;
        find_operand_text(values[i], scratch, &text, &length);
        std::memcpy(out, text, static_cast<size_t>(length));
        out += length;
    }
}

}  // namespace

bool joins_after_string(ValueHandle value)
{
    int type = value_type(value);
    return type == TYPE_NAME || is_number_type(type) || type == TYPE_STRING;
}

ValueHandle join_string_texts(ValueHandle string, const ValueHandle* values, int32_t n, bool grow_in_place)
{
    char scratch[DOUBLE_TEXT_BYTES];
    int32_t length = string_length(string);
    int64_t total = length;
    for (int32_t i = 0; i < n; i++) {
        const char* text;
        int32_t part;
        find_operand_text(values[i], scratch, &text, &part);
        total += part;
    }
    if (total > INT32_MAX - 16)
        raise_no_memory();
    auto joined = static_cast<int32_t>(total);
    uint8_t* cell = cell_ptr(string);
    StorageHandle storage = string_storage(cell);
    int32_t room = storage_room(storage);
    if (grow_in_place && room < joined + 8) {
        // Half as much room again, so that a String grown step by step moves only now and then.
        room = static_cast<int32_t>(std::min<int64_t>(total + total / 2 + 12, INT32_MAX));
        uint8_t* moved;
        StorageHandle grown = alloc_storage(room, &moved);
        std::memcpy(moved, storage_ptr(storage), static_cast<size_t>(length));
        free_storage(storage);
        cell = cell_ptr(string);
        set_string_storage(cell, grown);
    }
    if (grow_in_place) {
        // The String's own length is set last: a value of the list may be the String itself.
        char* text = string_text(string);
        write_operand_texts(text + length, values, n);
        text[joined] = 0;
        forget_string_text_facts(string);
        cell = cell_ptr(string);
        set_string_capacity(cell, room - 4);
        set_string_length(cell, joined);
        return string;
    }
    uint8_t* out;
    StorageHandle text = alloc_storage(joined + 12, &out);
    std::memcpy(out, string_text(string), static_cast<size_t>(length));
    write_operand_texts(reinterpret_cast<char*>(out) + length, values, n);
    out[joined] = 0;
    ValueHandle handle;
    cell = alloc_cell(TYPE_STRING, &handle, 0);
    set_string_storage(cell, text);
    set_string_capacity(cell, joined + 8);
    set_string_length(cell, joined);
    return handle;
}

ValueHandle add_values(ValueHandle left, ValueHandle right)
{
    int lt = value_type(left);
    int rt = value_type(right);
    if (lt == TYPE_INTEGER && rt == TYPE_INTEGER)
        return make_integer(wrapping_add(integer_value(left), integer_value(right)));
    if (is_number_type(lt) && is_number_type(rt)) {
        double a = lt == TYPE_INTEGER ? integer_value(left) : double_value(left);
        double b = rt == TYPE_INTEGER ? integer_value(right) : double_value(right);
        return make_double(a + b);
    }
    // Texts: a name and a number do not mix; a String mixes with everything `+` takes.
    if (lt != TYPE_STRING && rt != TYPE_STRING && (lt == TYPE_NAME) != (rt == TYPE_NAME))
        raise_eval_error(ERR_BAD_ADD_TYPE);
    char left_scratch[DOUBLE_TEXT_BYTES];
    char right_scratch[DOUBLE_TEXT_BYTES];
    const char* left_text;
    const char* right_text;
    int32_t left_length;
    int32_t right_length;
    if (!find_operand_text(left, left_scratch, &left_text, &left_length) ||
        !find_operand_text(right, right_scratch, &right_text, &right_length))
        raise_eval_error(ERR_BAD_ADD_TYPE);
    return make_joined_string(left_text, left_length, right_text, right_length);
}

double number_operand(ValueHandle value, bool* double_seen)
{
    switch (value_type(value)) {
    case TYPE_INTEGER:
        return integer_value(value);
    case TYPE_DOUBLE:
        *double_seen = true;
        return double_value(value);
    case TYPE_STRING: {
        const char* text = string_text(value);
        int32_t length = string_length(value);
        if (length == 0)
            return 0;
        char* end;
        double x = std::strtod(text, &end);
        if (end != text + length)  // something after the number, or no number at all
            raise_eval_error(ERR_NUMBER_TEXT_NOT_NUMBER);
        if (std::memchr(text, '.', static_cast<size_t>(length)))
            *double_seen = true;
        return x;
    }
    default:
        raise_eval_error(ERR_OPERAND_NOT_NUMBER);
    }
}

double power_numbers(double a, double b) { return std::pow(a, b); }

ValueHandle make_number_result(double x, bool double_seen)
{
    return double_seen ? make_double(x) : make_integer(double_to_int32(x));
}

ValueHandle arith_values(ValueHandle left, ValueHandle right, ArithCallback callback)
{
    bool double_seen = false;
    double a = number_operand(left, &double_seen);
    double b = number_operand(right, &double_seen);
    return make_number_result(callback(a, b), double_seen);
}

int32_t and_bits(int32_t a, int32_t b) { return a & b; }
int32_t or_bits(int32_t a, int32_t b) { return a | b; }
int32_t xor_bits(int32_t a, int32_t b) { return a ^ b; }
// Shifts work on the unsigned bits with the count masked, so no count or sign is undefined.
int32_t shift_left_bits(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (static_cast<uint32_t>(b) & 31));
}
int32_t shift_right_bits(int32_t a, int32_t b) { return a >> (static_cast<uint32_t>(b) & 31); }
// A count of 0 leaves a unchanged (so −1 >>> 0 stays −1); otherwise one logical step, then
// an arithmetic shift by the rest of the count.
int32_t unsigned_shift_right_bits(int32_t a, int32_t b)
{
    if (b == 0)
        return a;
    auto half = static_cast<int32_t>(static_cast<uint32_t>(a) >> 1);
    return half >> ((static_cast<uint32_t>(b) - 1) & 31);
}

int32_t integer_operand(ValueHandle value, ErrorId error)
{
    if (value_type(value) != TYPE_INTEGER)
        raise_eval_row(error);
    return integer_value(value);
}

ValueHandle integer_values(ValueHandle left, ValueHandle right, IntegerCallback callback)
{
    int32_t a = integer_operand(left, ERR_BIT_OPERAND_NOT_INTEGER);
    int32_t b = integer_operand(right, ERR_NEXT_BIT_OPERAND_NOT_INTEGER);
    return make_integer(callback(a, b));
}

ValueHandle shift_values(ValueHandle left, ValueHandle right, IntegerCallback callback)
{
    int32_t a = integer_operand(left, ERR_SHIFTED_NOT_INTEGER);
    int32_t b = integer_operand(right, ERR_SHIFT_COUNT_NOT_INTEGER);
    if (b < 0)
        raise_eval_error(ERR_BAD_SHIFT_COUNT);
    return make_integer(callback(a, b));
}

ValueHandle invert_integer(ValueHandle value)
{
    int32_t a = integer_operand(value, ERR_INVERTED_NOT_INTEGER);
    if (ref_count(value) == 0) {
        set_integer_value(value, ~a);
        return value;
    }
    return make_integer(~a);
}
