// The number reader, Integer()/Float() conversions, double truncation and double text.
#include <cmath>
#include <limits>
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/number_conversion.h"
#include "tests/unit/engine_fixture.h"

namespace {

using NumberConversion = EngineTest;

struct NumberCase {
    const char* text;
    // The sign is handed to the parser separately, so no text in the table starts with a minus.
    int sign;
    int kind;          // 0 integer, 1 double
    // 64 bits wide because results run from -4294967295 to 4294967295, beyond int32_t.
    int64_t integer;
    double real;
    int consumed;      // bytes the cursor moves
};

// Plain digits and hex stay integers up to 4294967295 and become doubles from 4294967296 on. A
// point or an exponent makes a double even for a whole value, as in "5e3". Reading stops at the
// first byte that does not fit, so "12abc" consumes 2 bytes, and empty text gives integer 0 with
// nothing consumed.
const NumberCase NUMBER_CASES[] = {
    {"0x1F", 1, 0, 31, 0, 4},
    {"0xffFFffFF", 1, 0, 4294967295, 0, 10},
    {"0x100000000", 1, 1, 0, 4294967296.0, 11},
    {"0x1ffffffffffffffff", 1, 1, 0, 36893488147419103232.0, 19},  // past 64 bits
    {"0x", 1, 0, 0, 0, 2},
    {"0xg", -1, 0, 0, 0, 2},
    {"0X1F", 1, 0, 0, 0, 1},  // only a lower-case x starts hex
    {".5", 1, 1, 0, 0.5, 2},
    {".25e2", -1, 1, 0, -25.0, 5},
    {"1.25e3", 1, 1, 0, 1250.0, 6},
    {"5e3", 1, 1, 0, 5000.0, 3},
    {"5E+3;", 1, 1, 0, 5000.0, 4},
    {"25e-2", 1, 1, 0, 0.25, 5},
    {"5.", 1, 1, 0, 5.0, 2},
    {"5.e2", 1, 1, 0, 500.0, 4},
    {"0.1", 1, 1, 0, 0.1, 3},
    {"12abc", 1, 0, 12, 0, 2},
    {"7", -1, 0, -7, 0, 1},
    {"0", -1, 0, 0, 0, 1},
    {"007", 1, 0, 7, 0, 3},
    {"2147483648", 1, 0, 2147483648, 0, 10},
    {"4294967295", -1, 0, -4294967295, 0, 10},
    {"4294967296", 1, 1, 0, 4294967296.0, 10},
    {"18446744073709551616", 1, 1, 0, 18446744073709551616.0, 20},  // 2^64 does not wrap to 0
    {"123456789012345678901234567890", -1, 1, 0, -123456789012345678901234567890.0, 30},
    {"0.12345678901234567890123", 1, 1, 0, 0.12345678901234567890123, 25},
    {"1e400", 1, 1, 0, std::numeric_limits<double>::infinity(), 5},
    {"1e-400", 1, 1, 0, 0.0, 6},
    {"", 1, 0, 0, 0, 0},
};

TEST_F(NumberConversion, ParseNumberForms)
{
    for (const NumberCase& c : NUMBER_CASES) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        // Both outputs start at -123, a value no case expects, so a write to the wrong one shows
        // up.
        double real = -123.0;
        int64_t integer = -123;
        int kind = parse_number(&cursor, &real, &integer, c.sign);
        // The kind decides which output is checked below, so a mismatch ends the test here.
        ASSERT_EQ(kind, c.kind);
        EXPECT_EQ(cursor - c.text, c.consumed);
        if (kind == 0) {
            EXPECT_EQ(integer, c.integer);
            EXPECT_EQ(real, -123.0);  // the other kind is left alone
        } else {
            EXPECT_EQ(real, c.real);
            EXPECT_EQ(integer, -123);
        }
    }
}

TEST_F(NumberConversion, NegativeZeroDouble)
{
    const char* cursor = "0.0";
    double real;
    int64_t integer;
    ASSERT_EQ(parse_number(&cursor, &real, &integer, -1), 1);
    // -0.0 == 0.0 holds, so only the sign bit can tell them apart. The integer form has no such
    // case: "0" with sign -1 is plain 0.
    EXPECT_TRUE(std::signbit(real));
}

TEST_F(NumberConversion, MalformedNumbersRaise1405)
{
    // The path and line set here come back in the message as "(main.js:3)".
    set_module_path(0, "main.js");
    parse_line = 3;
    // The cases cover an exponent without digits, a second point, a point with no digit on either
    // side, and a point inside or after the exponent.
    for (const char* text : {"1e", "1.2.3", ".e5", ".", ".5.1", "1..2", "2e+", "3E-x", "1e5.2", "1.5e2.0"}) {
        SCOPED_TRACE(text);
        entry_call_running = 1;  // a parse error lands on frame 0 even during the entry call
        ScriptJump jump = expect_jump([&] {
            const char* cursor = text;
            double real;
            int64_t integer;
            parse_number(&cursor, &real, &integer, 1);
        });
        EXPECT_EQ(jump.target, 0);
        // The message quotes the text from the start of the number, not from the byte where
        // parsing failed.
        EXPECT_EQ(raised_message(jump), std::string("PARSE ERROR 1405 (main.js:3) : 数字のフォーマット不正 '") + text + "'");
    }
    // Puts the line back to 0 so that 3 does not linger in the parser state.
    parse_line = 0;
}

TEST_F(NumberConversion, MalformedNumberSnippetIsCut)
{
    // The text is 304 bytes long, but the message quotes only the first 120: "1.2." and 116 nines.
    // Searching with the closing quote included proves the cut is exactly there.
    std::string text = "1.2." + std::string(300, '9');
    ScriptJump jump = expect_jump([&] {
        const char* cursor = text.c_str();
        double real;
        int64_t integer;
        parse_number(&cursor, &real, &integer, 1);
    });
    std::string message = raised_message(jump);
    EXPECT_NE(message.find("'" + text.substr(0, 120) + "'"), std::string::npos);
}

TEST_F(NumberConversion, DoubleToInt32)
{
    // The fraction is dropped toward zero before the range counts, so 2147483647.9 still fits and
    // gives 2147483647. NaN, infinities and values outside the range all give INT32_MIN; a plain
    // C++ cast would be undefined for them.
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {3.9, 3}, {-3.9, -3}, {-0.0, 0}, {2147483647.9, 2147483647}, {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {3e10, INT32_MIN}, {-1e300, INT32_MIN},
        {std::nan(""), INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MIN},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(double_to_int32(c.value), c.expected) << c.value;
}

TEST_F(NumberConversion, DoubleText)
{
    // Text has at most ten decimals, rounded, with trailing zeros removed down to one: 2/3 ends in
    // 7, and 1e-11 rounds to "0.0". Large values are written out without an exponent. Negative
    // zero keeps its sign, while NaN never shows one.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3.0"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {100.0, "100.0"},
        {2.0 / 3.0, "0.6666666667"},
        {1e21, "1000000000000000000000.0"},
        {1e-11, "0.0"},
        {-0.0, "-0.0"},
        {-2.25, "-2.25"},
        {std::nan(""), "NaN"},
        {-std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        char text[DOUBLE_TEXT_BYTES];
        int32_t n = write_double_text(c.value, text);
        EXPECT_STREQ(text, c.text);
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.text)));
    }
    // The largest finite double has 309 digits before the point, so its negative needs 312
    // characters plus the terminator. DOUBLE_TEXT_BYTES must leave room for that.
    char widest[DOUBLE_TEXT_BYTES];
    int32_t n = write_double_text(-std::numeric_limits<double>::max(), widest);
    EXPECT_EQ(n, 1 + 309 + 2);  // sign, 309 digits, ".0"
}

TEST_F(NumberConversion, ToInteger)
{
    // Strings go through two different narrowings. "4294967295" is read as an integer and its low
    // 32 bits are all ones, giving -1. "4294967296" is read as a double, is out of range and gives
    // INT32_MIN rather than 0.
    const struct {
        ValueHandle value;
        int32_t expected;
    } cases[] = {
        {make_integer(-5), -5},
        {make_double(3.9), 3},
        {make_double(-3.9), -3},
        {make_double(3e10), INT32_MIN},
        {make_string("-7", 2), -7},
        {make_string("+8", 2), 8},
        {make_string("3.9", 3), 3},
        {make_string("-2.5", 4), -2},
        {make_string("3e10", 4), INT32_MIN},
        {make_string("4294967295", 10), -1},  // an integer keeps its low 32 bits
        {make_string("2147483648", 10), INT32_MIN},
        {make_string("4294967296", 10), INT32_MIN},  // too large for an integer: truncated as a double
        {make_string("0x10", 4), 16},
        {make_string("12abc", 5), 12},
        {make_string("", 0), 0},
    };
    for (const auto& c : cases) {
        ValueHandle result = to_integer(c.value);
        ASSERT_EQ(value_type(result), TYPE_INTEGER);
        EXPECT_EQ(integer_value(result), c.expected);
        // The result comes back with no references counted, so a caller that keeps it has to add
        // its own.
        EXPECT_EQ(ref_count(result), 0);
        // Even an integer argument yields a new cell, not the same handle.
        EXPECT_NE(result, c.value);
    }
}

TEST_F(NumberConversion, ToFloat)
{
    // Unlike the integer conversion, nothing is narrowed to 32 bits here: "4294967295" keeps its
    // full value.
    const struct {
        ValueHandle value;
        double expected;
    } cases[] = {
        {make_integer(-5), -5.0},
        {make_double(2.7), 2.7},
        {make_string("10", 2), 10.0},
        {make_string("-0.5", 4), -0.5},
        {make_string("4294967295", 10), 4294967295.0},
        {make_string("1e3", 3), 1000.0},
    };
    for (const auto& c : cases) {
        ValueHandle result = to_float(c.value);
        ASSERT_EQ(value_type(result), TYPE_DOUBLE);
        EXPECT_EQ(double_value(result), c.expected);
        // A double argument is also answered with a new cell.
        EXPECT_NE(result, c.value);
    }
}

TEST_F(NumberConversion, ConversionArgumentErrors)
{
    // A boolean, undefined and an index key are refused by both conversions, each with its own
    // code: 1410 for integers, 1415 for floats.
    for (ValueHandle bad : {VALUE_TRUE, VALUE_UNDEFINED, make_index_key(2)}) {
        ScriptJump integer = expect_jump([&] { to_integer(bad); });
        EXPECT_EQ(std::string(error_fields(integer.value).code), "1410");
        EXPECT_NE(raised_message(integer).find("Integerの引数不正"), std::string::npos);
        ScriptJump real = expect_jump([&] { to_float(bad); });
        EXPECT_EQ(std::string(error_fields(real.value).code), "1415");
        EXPECT_NE(raised_message(real).find("Floatの引数不正"), std::string::npos);
    }
    // A string is an accepted argument type, so bad digits inside it surface as the number
    // reader's error 1405, not as 1415.
    ScriptJump malformed = expect_jump([] { to_float(make_string("-1.2.3", 6)); });
    EXPECT_NE(raised_message(malformed).find("PARSE ERROR 1405"), std::string::npos);
}

}  // namespace
