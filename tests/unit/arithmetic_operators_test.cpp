// Arithmetic, concatenation and bit operators on evaluated values: the type pairs of `+`,
// the numeric model of `-` `*` `/` `%` `**`, the 32-bit operators and every error code.
#include <map>
#include <string>

#include "engine/run/arithmetic_operators.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_notation.h"

namespace {

using ArithmeticOperators = EngineTest;

// One row for run_cases. The operands are notations that make_value turns into values, such as
// "i:7" for an Integer, "f:7" for a Float and "s:7" for a String; op must be a spelling that apply
// knows.
struct PairCase {
    const char* left;
    const char* op;
    const char* right;
    const char* expected;  // a result ("Integer 3") or an error code ("2330")
};

// Picks the engine function by the operator's spelling. The outer function settles which operands
// are accepted and which codes are raised, the callback only the operation itself: integer_values
// raises 2257 for a bad left operand and 2260 for a bad right one, shift_values 2265 and 2270,
// plus 2275 for a negative count. ADD_FAILURE does not leave the function, so an unknown operator
// still needs a value to return.
ValueHandle apply(const std::string& op, ValueHandle a, ValueHandle b)
{
    if (op == "+") return add_values(a, b);
    if (op == "-") return arith_values(a, b, subtract_numbers);
    if (op == "*") return arith_values(a, b, multiply_numbers);
    if (op == "/") return arith_values(a, b, divide_numbers);
    if (op == "%") return arith_values(a, b, modulo_numbers);
    if (op == "**") return arith_values(a, b, power_numbers);
    if (op == "&") return integer_values(a, b, and_bits);
    if (op == "|") return integer_values(a, b, or_bits);
    if (op == "^") return integer_values(a, b, xor_bits);
    if (op == "<<") return shift_values(a, b, shift_left_bits);
    if (op == ">>") return shift_values(a, b, shift_right_bits);
    if (op == ">>>") return shift_values(a, b, unsigned_shift_right_bits);
    ADD_FAILURE() << "unknown operator " << op;
    return VALUE_UNDEFINED;
}

// Also decides how run_cases reads a row: an expected text that is a key here means the operator
// must raise that code, anything else is a result. A new error code used in a table has to be
// added here first, or its row would be run as one that returns a value.
const std::map<std::string, std::string> MESSAGES = {
    {"2240", "データの型不正(+)"},
    {"2257", "オペランド不正(非整数)"},
    {"2260", "オペランド不正(非整数)"},
    {"2265", "オペランド不正(非整数)"},
    {"2270", "オペランド不正(非整数)"},
    {"2275", "シフト数不正"},
    {"2280", "オペランド不正(非整数)"},
    {"2305", "オペランド不正(非数値)"},
    {"2310", "オペランド不正(非数値)"},
    {"2330", "オペレーション不正(０割)"},
};

// Builds both operands anew for each row, so no row sees a value that an earlier one touched, then
// checks either the result or the raised error.
void run_cases(const PairCase* cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const PairCase& c = cases[i];
        // Names the row in a failure, since the expectations below share the same lines for all
        // rows.
        SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
        ValueHandle a = make_value(c.left);
        ValueHandle b = make_value(c.right);
        auto error = MESSAGES.find(c.expected);
        if (error == MESSAGES.end()) {
            ValueHandle result = apply(c.op, a, b);
            EXPECT_EQ(describe_value(result), c.expected);
            // The result must be a separate value even when it equals an operand: -1 >>> 0 gives
            // Integer -1 again, but under another handle than the left operand.
            EXPECT_NE(result, a);
            EXPECT_NE(result, b);
            // A result that is not of an immediate type has to come back as a temporary with no
            // references, so whoever receives it decides whether to hold or free it.
            if (!is_immediate_type(value_type(result))) {
                EXPECT_EQ(ref_count(result), 0);
            }
        } else {
            // The operator leaves by a script jump instead of returning, so it has to run inside
            // expect_jump, which hands back the jump for the code and the message to be read from.
            ScriptJump jump = expect_jump([&] { apply(c.op, a, b); });
            EXPECT_EQ(error_code(jump), c.expected);
            EXPECT_EQ(raised_message(jump), "EVAL ERROR " + error->first + " ((null):0:0) : " + error->second);
        }
    }
}

TEST_F(ArithmeticOperators, AddByTypePair)
{
    // Two numbers add up, giving a Float as soon as one is a Float. A String joins with numbers
    // and with n: values, and a whole Float keeps its ".0" in the text. Two n: values are joined
    // as text even without a String, but an n: value beside a number is 2240. The a:, o: and k:
    // operands are refused even next to a String.
    const PairCase cases[] = {
        {"i:2147483647", "+", "i:1", "Integer -2147483648"},
        {"i:-3", "+", "i:5", "Integer 2"},
        {"i:1", "+", "f:0.5", "Float 1.5"},
        {"f:0.5", "+", "i:1", "Float 1.5"},
        {"f:0.25", "+", "f:0.25", "Float 0.5"},
        {"i:1", "+", "s:x", "String 1x"},
        {"s:x", "+", "i:-5", "String x-5"},
        {"s:x", "+", "f:1.5", "String x1.5"},
        {"s:x", "+", "f:2", "String x2.0"},
        {"f:0.25", "+", "s:x", "String 0.25x"},
        {"f:100", "+", "s:", "String 100.0"},
        {"s:ab", "+", "s:cd", "String abcd"},
        {"s:", "+", "s:", "String "},
        {"n:null", "+", "s:x", "String nullx"},
        {"s:x", "+", "n:undefined", "String xundefined"},
        {"n:undefined", "+", "n:undefined", "String undefinedundefined"},
        {"n:true", "+", "n:NaN", "String trueNaN"},
        {"n:total", "+", "s:!", "String total!"},
        {"n:true", "+", "i:1", "2240"},
        {"i:1", "+", "n:null", "2240"},
        {"f:1.5", "+", "n:NaN", "2240"},
        {"n:undefined", "+", "f:1.5", "2240"},
        {"a:0", "+", "i:1", "2240"},
        {"i:1", "+", "o:0", "2240"},
        {"s:x", "+", "a:1", "2240"},
        {"k:0", "+", "s:x", "2240"},
        {"n:null", "+", "o:0", "2240"},
    };
    run_cases(cases, std::size(cases));
}

TEST_F(ArithmeticOperators, NumericModel)
{
    // Two Integers give an Integer, and one Float makes the result a Float. A String counts as a
    // Float only when written with a decimal point, so "7" / 2 is 3 but "7.0" / 2 is 3.5. A result
    // beyond 32 bits becomes -2147483648 and does not wrap: 65536 * 65536 is 4294967296, which
    // wrapping would turn into 0. Modulo is floored: -7 % 3 is -7 - 3 * -3 = 2.
    const PairCase cases[] = {
        {"i:7", "/", "i:2", "Integer 3"},
        {"f:7", "/", "i:2", "Float 3.5"},
        {"s:7", "/", "i:2", "Integer 3"},
        {"s:7.0", "/", "i:2", "Float 3.5"},
        {"i:-7", "/", "i:2", "Integer -3"},  // truncation toward zero
        {"i:-7", "%", "i:3", "Integer 2"},   // floored: the sign follows the divisor
        {"i:7", "%", "i:-3", "Integer -2"},
        {"f:5.5", "%", "i:2", "Float 1.5"},
        {"i:5", "%", "i:0", "2330"},  // a zero divisor is refused as for /
        {"f:5", "%", "i:0", "2330"},
        {"i:0", "%", "f:0", "2330"},
        {"i:2", "**", "i:-1", "Integer 0"},
        {"i:2", "**", "f:0.5", "Float 1.4142135623730951"},
        {"i:2", "**", "i:10", "Integer 1024"},
        {"i:2", "**", "i:31", "Integer -2147483648"},
        {"i:65536", "*", "i:65536", "Integer -2147483648"},
        {"i:-65536", "*", "i:32768", "Integer -2147483648"},
        {"i:2147483647", "-", "i:-1", "Integer -2147483648"},
        {"i:-2147483647", "-", "i:1", "Integer -2147483648"},
        {"i:10", "-", "i:3", "Integer 7"},
        {"s:", "-", "i:1", "Integer -1"},
        {"s:  12", "-", "i:2", "Integer 10"},
        {"s:0x10", "-", "i:1", "Integer 15"},
        {"s:1e3", "-", "i:0", "Integer 1000"},
        {"s:-2.5", "*", "i:2", "Float -5"},
        {"i:10", "-", "s:3", "Integer 7"},
        {"i:10", "-", "s:3.0", "Float 7"},
    };
    run_cases(cases, std::size(cases));
}

TEST_F(ArithmeticOperators, NumericErrors)
{
    // 2305 is for a String that does not read as a number to its very end: blanks may lead, as in
    // "  12" above, but "5 " is refused. 2310 is for an operand that is neither a number nor a
    // String. The last row holds both faults, so its code shows which operand was looked at first.
    const PairCase cases[] = {
        {"i:5", "/", "i:0", "2330"},
        {"f:5", "/", "i:0", "2330"},
        {"i:5", "/", "f:-0", "2330"},
        {"i:5", "/", "s:", "2330"},
        {"s:5 ", "-", "i:1", "2305"},
        {"s:abc", "*", "i:1", "2305"},
        {"s: ", "-", "i:1", "2305"},
        {"i:1", "-", "s:1x", "2305"},
        {"a:0", "-", "i:1", "2310"},
        {"i:1", "%", "n:null", "2310"},
        {"o:0", "**", "i:1", "2310"},
        {"n:true", "*", "i:1", "2310"},
        {"s:x", "-", "a:0", "2305"},  // the left operand is read first
    };
    run_cases(cases, std::size(cases));
}

TEST_F(ArithmeticOperators, StringWithZeroByteIsNotANumber)
{
    // The literal is split because "\01" would be read as a single octal escape. The explicit
    // length of 3 keeps the zero byte and the "1" after it in the String; a reader that stopped at
    // the zero would accept it as 5.
    ValueHandle text = make_string("5\0" "1", 3);
    bool double_seen = false;
    ScriptJump jump = expect_jump([&] { number_operand(text, &double_seen); });
    EXPECT_EQ(error_code(jump), "2305");
}

TEST_F(ArithmeticOperators, BitsAndShifts)
{
    // A count of 33 shifts by 1, so 1 << 33 is 2. With >>> a count of 32 clears the value, while
    // 33 again shifts by 1 and turns 16 into 8. The >>> operator shifts the unsigned pattern and
    // gives it back as a signed Integer: -16 is 4294967280 unsigned, and a quarter of that is
    // 1073741820, whereas -1 >>> 0 stays -1.
    const PairCase cases[] = {
        {"i:6", "&", "i:3", "Integer 2"},
        {"i:6", "|", "i:3", "Integer 7"},
        {"i:6", "^", "i:3", "Integer 5"},
        {"i:-1", "&", "i:255", "Integer 255"},
        {"i:1", "<<", "i:33", "Integer 2"},
        {"i:1", "<<", "i:31", "Integer -2147483648"},
        {"i:-1", "<<", "i:1", "Integer -2"},
        {"i:-8", ">>", "i:1", "Integer -4"},
        {"i:5", ">>", "i:33", "Integer 2"},
        {"i:-1", ">>>", "i:0", "Integer -1"},
        {"i:-1", ">>>", "i:1", "Integer 2147483647"},
        {"i:-16", ">>>", "i:2", "Integer 1073741820"},
        {"i:-1", ">>>", "i:32", "Integer 0"},
        {"i:16", ">>>", "i:33", "Integer 8"},
        {"f:1", "&", "i:1", "2257"},
        {"s:1", "|", "i:1", "2257"},
        {"i:1", "^", "f:1", "2260"},
        {"f:1", "<<", "i:1", "2265"},
        {"i:1", ">>", "s:1", "2270"},
        {"i:1", "<<", "i:-1", "2275"},
        {"i:1", ">>>", "i:-1", "2275"},
    };
    run_cases(cases, std::size(cases));
}

TEST_F(ArithmeticOperators, InvertChangesOnlyTemporariesInPlace)
{
    ValueHandle temporary = make_integer(0);
    EXPECT_EQ(invert_integer(temporary), temporary);
    EXPECT_EQ(integer_value(temporary), -1);

    // With a reference on it the cell belongs to a holder who must go on seeing 5, so ~5 = -6 has
    // to go into another cell.
    ValueHandle held = add_ref(make_integer(5));
    ValueHandle result = invert_integer(held);
    EXPECT_NE(result, held);
    EXPECT_EQ(integer_value(result), -6);
    EXPECT_EQ(integer_value(held), 5);

    ScriptJump jump = expect_jump([] { invert_integer(make_double(1.0)); });
    EXPECT_EQ(error_code(jump), "2280");
    EXPECT_EQ(raised_message(jump), "EVAL ERROR 2280 ((null):0:0) : オペランド不正(非整数)");
}

TEST_F(ArithmeticOperators, NumberOperandMarksDoubles)
{
    // The mark follows the decimal point, not the value: "3." and ".5e1" are marked although they
    // are whole, while "1e2" is not, despite its exponent. Hexadecimal may carry a sign and
    // leading blanks: -0x1F is -(16 + 15) = -31.
    const struct {
        const char* notation;
        double number;
        bool double_seen;
    } cases[] = {
        {"i:-4", -4, false}, {"f:2.5", 2.5, true},   {"s:3", 3, false},
        {"s:3.", 3, true},   {"s:1e2", 100, false},  {"s: -0x1F", -31, false},
        {"s:", 0, false},    {"s:.5e1", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notation);
        // Starts at false for each row, so a mark set by the row before cannot carry over.
        bool double_seen = false;
        EXPECT_EQ(number_operand(make_value(c.notation), &double_seen), c.number);
        EXPECT_EQ(double_seen, c.double_seen);
    }
}

// The Integer a pair of Integers gives must be the one the double fold converts to, for
// every pair of a table of edge values: 32-bit limits, products past 2^53, negative
// divisors and dividends, and the quotient that leaves 32 bits (-2147483648 / -1).
template <ArithCallback callback>
void expect_integer_arith_matches_doubles(const char* name)
{
    // 46340 and 46341 lie on either side of the square root of 2^31: their squares are 2147395600,
    // which fits in 32 bits, and 2147488281, which does not. The square of 94906267 is just past
    // 2^53, where a double can no longer hold every integer.
    const int32_t values[] = {0, 1, -1, 2, -2, 3, -3, 7, -7, 1000003, -1000003, 46340, 46341, -46341,
                              65536, -65536, 94906267, 2147483647, -2147483647, INT32_MIN};
    for (int32_t a : values) {
        for (int32_t b : values) {
            // Division and modulo by zero raise 2330 instead of giving a number to compare; the
            // caller checks that error for modulo on its own.
            if (b == 0 && (callback == divide_numbers || callback == modulo_numbers))
                continue;
            SCOPED_TRACE(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b));
            // The double path sets the expected value, as it has room for what int32_t lacks:
            // -2147483648 / -1 is 2147483648 there, while the plain C++ integer division would be
            // undefined behaviour.
            EXPECT_EQ(integer_arith<callback>(a, b), double_to_int32(callback(a, b)));
        }
    }
}

TEST_F(ArithmeticOperators, IntegerPairMatchesDoubleFold)
{
    expect_integer_arith_matches_doubles<subtract_numbers>("-");
    expect_integer_arith_matches_doubles<multiply_numbers>("*");
    expect_integer_arith_matches_doubles<divide_numbers>("/");
    expect_integer_arith_matches_doubles<modulo_numbers>("%");
    expect_integer_arith_matches_doubles<power_numbers>("**");
    ScriptJump jump = expect_jump([] { integer_arith<modulo_numbers>(5, 0); });
    EXPECT_EQ(error_code(jump), "2330");
}

}  // namespace
