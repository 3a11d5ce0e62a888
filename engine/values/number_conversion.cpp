// The number reader shared by number literals and numbers in Strings, the conversions of
// Integer() and Float(), and the single place where a double becomes an Integer or text.
#include "engine/values/number_conversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/values/snippet.h"

namespace {

constexpr uint64_t INTEGER_MAGNITUDE_LIMIT = 0xFFFFFFFFu;

[[noreturn]] void raise_number_format(const char* start)
{
    raise_parse_error(ERR_BAD_NUMBER_FORMAT, make_snippet(start, 120));
}

int parse_hex_number(const char** cursor, double* out_double, int64_t* out_integer, int sign)
{
    const char* p = *cursor + 2;
    uint64_t value = 0;   // wraps past 64 bits; only read while it is below 2^32
    double magnitude = 0;  // exact below 2^53 and never wraps: decides the kind
    for (int d; (d = decode_hex_digit(*p)) >= 0; p++) {
        value = value * 16 + static_cast<uint64_t>(d);
        magnitude = magnitude * 16 + d;
    }
    *cursor = p;
    if (magnitude > static_cast<double>(INTEGER_MAGNITUDE_LIMIT)) {
        *out_double = sign * magnitude;
        return 1;
    }
    *out_integer = sign * static_cast<int64_t>(value);
    return 0;
}

}  // namespace

// The decimal forms are checked here and their double value is read by strtod over the same
// span (the "C" locale is never changed), so long digit runs and large exponents come out
// correctly rounded instead of overflowing a 64-bit accumulator.
int parse_number(const char** cursor, double* out_double, int64_t* out_integer, int sign)
{
    const char* start = *cursor;
    if (start[0] == '0' && start[1] == 'x')
        return parse_hex_number(cursor, out_double, out_integer, sign);
    const char* p = start;
    bool leading_dot = *p == '.';
    bool fraction = leading_dot;
    uint64_t value = 0;
    bool large = false;  // the digit run went past 2^32 - 1
    if (leading_dot) {
        p++;
    } else {
        for (; is_ascii_digit(*p); p++) {
            if (value > INTEGER_MAGNITUDE_LIMIT)
                large = true;
            else
                value = value * 10 + static_cast<uint64_t>(*p - '0');
        }
        if (value > INTEGER_MAGNITUDE_LIMIT)
            large = true;
        if (*p == '.') {
            fraction = true;
            p++;
        }
    }
    int32_t fraction_digits = 0;
    if (fraction) {
        for (; is_ascii_digit(*p); p++)
            fraction_digits++;
        if (*p == '.')
            raise_number_format(start);
        if (leading_dot && fraction_digits == 0)
            raise_number_format(start);
    }
    bool exponent = *p == 'e' || *p == 'E';
    if (exponent) {
        p++;
        if (*p == '-' || *p == '+')
            p++;
        const char* digits = p;
        while (is_ascii_digit(*p))
            p++;
        if (p == digits || *p == '.')
            raise_number_format(start);
    }
    *cursor = p;
    if (!fraction && !exponent && !large) {
        *out_integer = sign * static_cast<int64_t>(value);
        return 0;
    }
    *out_double = sign * std::strtod(start, nullptr);
    return 1;
}

int32_t double_to_int32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;  // NaN fails both comparisons
    return static_cast<int32_t>(value);
}

int32_t write_int32_text(int32_t value, char* out)
{
    char digits[10];
    char* end = digits + sizeof digits;
    char* at = end;
    // The magnitude in unsigned arithmetic, so that -2147483648 has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    int32_t n = 0;
    if (value < 0)
        out[n++] = '-';
    std::memcpy(out + n, at, static_cast<size_t>(end - at));
    n += static_cast<int32_t>(end - at);
    out[n] = 0;
    return n;
}

const char* non_finite_text(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return nullptr;
}

int32_t write_double_text(double value, char* out)
{
    const char* special = non_finite_text(value);
    if (special) {
        int32_t n = 0;
        for (; special[n]; n++)
            out[n] = special[n];
        out[n] = 0;
        return n;
    }
    int32_t n = std::snprintf(out, DOUBLE_TEXT_BYTES, "%.10f", value);
    while (n > 2 && out[n - 1] == '0' && out[n - 2] != '.')
        n--;
    out[n] = 0;
    return n;
}

namespace {

// A leading '-' or '+' of a String gives the sign; the rest is read by parse_number.
int parse_string_number(ValueHandle string, double* out_double, int64_t* out_integer)
{
    const char* p = string_text(string);
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        p++;
    } else if (*p == '+') {
        p++;
    }
    return parse_number(&p, out_double, out_integer, sign);
}

}  // namespace

// A String whose number is a double is truncated like a Float, so Integer() always gives an
// Integer (-2.5 gives -2, 3e10 gives -2147483648).
ValueHandle to_integer(ValueHandle value)
{
    switch (value_type(value)) {
    case TYPE_INTEGER:
        return make_integer(integer_value(value));
    case TYPE_DOUBLE:
        return make_integer(double_to_int32(double_value(value)));
    case TYPE_STRING: {
        double d;
        int64_t n;
        if (parse_string_number(value, &d, &n) == 0)
            return make_integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))));
        return make_integer(double_to_int32(d));
    }
    default:
        raise_eval_error(ERR_BAD_INTEGER_ARGUMENT);
    }
}

ValueHandle to_float(ValueHandle value)
{
    switch (value_type(value)) {
    case TYPE_INTEGER:
        return make_double(integer_value(value));
    case TYPE_DOUBLE:
        return make_double(double_value(value));
    case TYPE_STRING: {
        double d;
        int64_t n;
        if (parse_string_number(value, &d, &n) == 0)
            return make_double(static_cast<double>(n));
        return make_double(d);
    }
    default:
        raise_eval_error(ERR_BAD_FLOAT_ARGUMENT);
    }
}
