// The Math statics: the MATH_METHODS table, its handler array and the handlers. A bad operand
// never raises here: it gives NaN.
#include <cmath>
#include <iterator>

#include "builtins/builtin_tables.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/number_conversion.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

bool random_seeded = false;

bool is_number(ValueHandle v) { return value_type(v) == TYPE_INTEGER || value_type(v) == TYPE_DOUBLE; }
double number_of(ValueHandle v)
{
    return value_type(v) == TYPE_INTEGER ? integer_value(v) : double_value(v);
}

// An argument handed back: its own handle while something holds it, else an equal new value,
// since the dispatcher frees a temporary argument after the call.
ValueHandle return_argument(ValueHandle v)
{
    if (ref_count(v) != 0)
        return v;
    return value_type(v) == TYPE_INTEGER ? make_integer(integer_value(v)) : make_double(double_value(v));
}

ValueHandle math_abs(const MethodCall& call)
{
    ValueHandle x = call.args[0];
    if (value_type(x) == TYPE_INTEGER) {
        int32_t v = integer_value(x);
        return make_integer(v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v);
    }
    if (value_type(x) == TYPE_DOUBLE)
        return make_double(std::fabs(double_value(x)));
    return VALUE_NAN;
}

// The rounding statics share their kinds: null is 0, an Integer stays, a Float is rounded.
ValueHandle round_with(const MethodCall& call, double (*round)(double))
{
    ValueHandle x = call.args[0];
    if (x == VALUE_NULL)
        return make_integer(0);
    if (value_type(x) == TYPE_INTEGER)
        return return_argument(x);
    if (value_type(x) == TYPE_DOUBLE)
        return make_integer(double_to_int32(round(double_value(x))));
    return VALUE_NAN;
}
ValueHandle math_ceil(const MethodCall& call) { return round_with(call, std::ceil); }
ValueHandle math_floor(const MethodCall& call) { return round_with(call, std::floor); }
ValueHandle math_trunc(const MethodCall& call) { return round_with(call, std::trunc); }
ValueHandle math_round(const MethodCall& call) { return round_with(call, std::round); }  // halves away from 0

// Seeded from the clock on the first call of the process; 1.0 can occur.
ValueHandle math_random(const MethodCall&)
{
    if (!random_seeded) {
        platform_srand(static_cast<uint32_t>(now_seconds()));
        random_seeded = true;
    }
    return make_double(platform_rand() / 32767.0);
}

ValueHandle math_pow(const MethodCall& call)
{
    ValueHandle base = call.args[0];
    ValueHandle power = call.args[1];
    if (!is_number(base) || !is_number(power))
        return VALUE_NAN;
    double b = number_of(base);
    double p = number_of(power);
    if (p == 0)
        return make_integer(1);
    if (b == 0)
        return make_integer(0);
    if (b < 0 && p < 1)
        return VALUE_NAN;
    double g = std::pow(b, p);
    if (value_type(base) == TYPE_INTEGER && value_type(power) == TYPE_INTEGER && p >= 1)
        return make_integer(g >= -2147483648.0 && g < 2147483648.0 ? static_cast<int32_t>(g) : INT32_MIN);
    return make_double(g);
}

// The first argument that no later one beats strictly; a NaN never replaces the winner.
ValueHandle pick_min_max(const MethodCall& call, bool pick_max)
{
    if (!is_number(call.args[0]))
        return VALUE_NAN;
    int32_t winner = 0;
    double best = number_of(call.args[0]);
    for (int32_t i = 1; i < call.argc; i++) {
        if (!is_number(call.args[i]))
            return VALUE_NAN;
        double x = number_of(call.args[i]);
        if (pick_max ? x > best : x < best) {
            best = x;
            winner = i;
        }
    }
    return return_argument(call.args[winner]);
}
ValueHandle math_min(const MethodCall& call) { return pick_min_max(call, false); }
ValueHandle math_max(const MethodCall& call) { return pick_min_max(call, true); }

// Eight-byte columns; handler i serves column i.
constexpr char MATH_METHOD_NAMES[] =
    "abs     "   // 0
    "ceil    "   // 1
    "floor   "   // 2
    "trunc   "   // 3
    "round   "   // 4
    "random  "   // 5
    "pow     "   // 6
    "min     "   // 7
    "max     ";  // 8
constexpr uint8_t MATH_METHOD_COUNTS[] = {1, 1, 1, 1, 1, 0, 2, '1', '1'};
constexpr MethodHandler MATH_METHOD_HANDLERS[] = {
    math_abs, math_ceil, math_floor, math_trunc, math_round, math_random, math_pow, math_min, math_max,
};
static_assert(sizeof MATH_METHOD_NAMES - 1 == 8 * std::size(MATH_METHOD_HANDLERS));
static_assert(std::size(MATH_METHOD_COUNTS) == std::size(MATH_METHOD_HANDLERS));

}  // namespace

const BuiltinMethodTable MATH_METHODS = {
    MATH_METHOD_NAMES, 8, MATH_METHOD_COUNTS, nullptr, MATH_METHOD_HANDLERS,
    static_cast<int32_t>(std::size(MATH_METHOD_HANDLERS)), ERR_BAD_MATH_METHOD, ERR_MATH_METHOD_ARGUMENT_COUNT,
    ERR_MATH_METHOD_ARGUMENT_COUNT,
};
