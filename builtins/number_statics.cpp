// The Number statics: the NUMBER_METHODS table, its handler array and the handlers; parseInt
// and parseFloat are the readers that the global functions share.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "builtins/builtin_tables.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/number_parsing.h"

namespace {

ValueHandle number_parse_int_static(const MethodCall& call)
{
    return number_parse_int(call.args[0], value_type(call.args[0]), call.args, call.argc);
}

ValueHandle number_parse_float_static(const MethodCall& call)
{
    return number_parse_float(call.args[0], value_type(call.args[0]));
}

// A Float counts as an integer when its "%.10f" text has only zeros after the point, so a
// value within 0.00000000005 of a whole number does.
ValueHandle number_is_integer(const MethodCall& call)
{
    ValueHandle x = call.args[0];
    if (value_type(x) == TYPE_INTEGER)
        return VALUE_TRUE;
    if (value_type(x) != TYPE_DOUBLE || !std::isfinite(double_value(x)))
        return VALUE_FALSE;  // "nan" and "inf" have no point, yet are no integers
    char text[400];  // "%.10f" of the largest double has 320 characters
    std::snprintf(text, sizeof text, "%.10f", double_value(x));
    const char* point = std::strchr(text, '.');
    if (!point)
        return VALUE_TRUE;
    for (const char* p = point + 1; *p; p++)
        if (*p != '0')
            return VALUE_FALSE;
    return VALUE_TRUE;
}

// Twelve-byte columns; handler i serves column i.
constexpr char NUMBER_METHOD_NAMES[] =
    "parseInt    "   // 0
    "parseFloat  "   // 1
    "isInteger   ";  // 2
constexpr uint8_t NUMBER_METHOD_COUNTS[] = {'1', 1, 1};
constexpr uint8_t NUMBER_METHOD_MAXIMA[] = {'2', 1, 1};  // 1 is no digit: no maximum
constexpr MethodHandler NUMBER_METHOD_HANDLERS[] = {
    number_parse_int_static, number_parse_float_static, number_is_integer,
};
static_assert(sizeof NUMBER_METHOD_NAMES - 1 == 12 * std::size(NUMBER_METHOD_HANDLERS));

}  // namespace

const BuiltinMethodTable NUMBER_METHODS = {
    NUMBER_METHOD_NAMES, 12, NUMBER_METHOD_COUNTS, NUMBER_METHOD_MAXIMA, NUMBER_METHOD_HANDLERS,
    static_cast<int32_t>(std::size(NUMBER_METHOD_HANDLERS)), ERR_BAD_NUMBER_METHOD, ERR_NUMBER_METHOD_ARGUMENT_COUNT,
    ERR_NUMBER_METHOD_TOO_MANY_ARGUMENTS,
};
