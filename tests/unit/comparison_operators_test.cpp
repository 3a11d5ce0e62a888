// Comparison, logic and type operators on evaluated values: truthiness, comparison by type
// pair, strict equality, the texts of typeof and the instanceof table.
#include <cstring>
#include <string>

#include "engine/run/comparison_operators.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_notation.h"

namespace {

using ComparisonOperators = EngineTest;

// Runs the operators on values built from short notations such as "i:1" or "s:abc" and compares
// the results with tables of expected answers. For comparisons, run_cases builds both operands,
// apply turns the operator's text into a call of compare_values or strict_equals, and the
// resulting handle is reduced to a bool. Truthiness, typeof and instanceof have tables of their
// own, with extra values made directly where the tests use no notation.
struct CompareCase {
    const char* left;
    const char* op;
    const char* right;
    bool expected;
};

bool apply(const std::string& op, ValueHandle a, ValueHandle b)
{
    // An operator text that matches no line below leaves this undefined value in place, and the
    // true-or-false check then fails instead of passing as false.
    ValueHandle r = VALUE_UNDEFINED;
    if (op == "==") r = compare_values(a, b, COMPARE_EQUAL);
    // There is no separate mode for inequality here: it is the negation of COMPARE_EQUAL, so a
    // pair that cannot be compared, such as 1 and "1x", counts as unequal.
    if (op == "!=") r = compare_values(a, b, COMPARE_EQUAL) == VALUE_TRUE ? VALUE_FALSE : VALUE_TRUE;
    if (op == "<") r = compare_values(a, b, COMPARE_LESS);
    if (op == "<=") r = compare_values(a, b, COMPARE_LESS_EQUAL);
    if (op == ">") r = compare_values(a, b, COMPARE_GREATER);
    if (op == ">=") r = compare_values(a, b, COMPARE_GREATER_EQUAL);
    if (op == "===") r = strict_equals(a, b);
    EXPECT_TRUE(r == VALUE_TRUE || r == VALUE_FALSE) << op;
    return r == VALUE_TRUE;
}

void run_cases(const CompareCase* cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const CompareCase& c = cases[i];
        SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
        // Both operands are built afresh for each row, so two containers with the same notation
        // are still different values.
        EXPECT_EQ(apply(c.op, make_value(c.left), make_value(c.right)), c.expected);
    }
}

TEST_F(ComparisonOperators, NumbersAndStrings)
{
    // A number against a string reads the string as a number, ignoring blanks around it: "" gives
    // 0 and "0x10" gives 16. If that fails, as for "1x", only != holds. Two strings compare by
    // bytes even when both look numeric, and a prefix is the smaller one. The byte 0xC3 is 195 and
    // sorts after 'z' at 122; read as signed it would be -61 and sort before it.
    const CompareCase cases[] = {
        {"i:1", "==", "f:1", true},
        {"i:1", "<", "f:1.5", true},
        {"f:-0.5", ">=", "i:0", false},
        {"f:nan", "==", "f:nan", false},
        {"f:nan", "<=", "i:1", false},
        {"i:1", "==", "s:1.0", true},
        {"i:1", "==", "s:1x", false},
        {"i:1", "!=", "s:1x", true},
        {"i:1", "<", "s:1x", false},
        {"i:1", ">=", "s:1x", false},
        {"i:0", "==", "s:", true},
        {"i:0", "==", "s: \t ", true},
        {"i:2", "<", "s: 10\t", true},
        {"s: 10 ", ">", "i:2", true},
        {"s:0x10", "==", "i:16", true},
        {"f:2.5", "<=", "s:2.5", true},
        {"s:10", "<", "s:9", true},  // byte order
        {"s:abc", "<", "s:abd", true},
        {"s:ab", "<", "s:abc", true},
        {"s:abc", ">", "s:ab", true},
        {"s:abc", "==", "s:abc", true},
        {"s:abc", "<=", "s:abc", true},
        {"s:abc", "!=", "s:abd", true},
        {"s:\xC3\xA9", ">", "s:z", true},  // bytes compare unsigned
    };
    run_cases(cases, std::size(cases));
}

TEST_F(ComparisonOperators, OtherPairsCompareByIdentity)
{
    // For these pairs the relation asked for hardly matters: identical values satisfy even < and
    // >, different ones satisfy only !=. Nothing is converted, so true does not equal 1. The named
    // value n:NaN equals itself, unlike the float f:nan.
    const CompareCase cases[] = {
        {"n:null", "==", "n:undefined", false},
        {"n:undefined", "==", "n:undefined", true},
        {"n:null", "<", "n:null", true},
        {"n:null", ">", "n:null", true},
        {"n:NaN", "==", "n:NaN", true},
        {"n:true", "==", "i:1", false},
        {"n:true", "!=", "i:1", true},
        {"a:0", "==", "a:0", false},  // two Arrays
        {"s:1", "==", "a:0", false},
        {"o:0", "<", "i:1", false},
    };
    run_cases(cases, std::size(cases));

    // One handle serves as both operands, which a table row cannot express.
    ValueHandle array = make_value("a:0");
    for (const char* op : {"==", "<", "<=", ">", ">="})
        EXPECT_TRUE(apply(op, array, array)) << op;
    EXPECT_FALSE(apply("!=", array, array));
}

TEST_F(ComparisonOperators, StrictEquality)
{
    // Types must agree before contents count, so 1 and 1.0 differ here although == accepts them.
    // Strings match by content, Arrays by identity, and a float NaN does not match itself.
    const CompareCase cases[] = {
        {"i:1", "===", "f:1", false},
        {"i:1", "===", "i:1", true},
        {"f:0.5", "===", "f:0.5", true},
        {"f:nan", "===", "f:nan", false},
        {"s:ab", "===", "s:ab", true},
        {"s:ab", "===", "s:abc", false},
        {"s:1", "===", "i:1", false},
        {"n:null", "===", "n:null", true},
        {"n:null", "===", "n:undefined", false},
        {"a:0", "===", "a:0", false},
    };
    run_cases(cases, std::size(cases));
    ValueHandle object = make_value("o:0");
    EXPECT_EQ(strict_equals(object, object), VALUE_TRUE);
}

TEST_F(ComparisonOperators, StringsWithZeroBytesCompareWhole)
{
    // Lengths are passed explicitly because a comparison that stopped at the zero byte would see
    // just "a" in all three. The first two differ only in their last byte, and the third is a
    // prefix of both.
    ValueHandle a = make_string("a\0b", 3);
    ValueHandle b = make_string("a\0c", 3);
    ValueHandle c = make_string("a", 1);
    EXPECT_EQ(compare_values(a, b, COMPARE_LESS), VALUE_TRUE);
    EXPECT_EQ(compare_values(a, b, COMPARE_EQUAL), VALUE_FALSE);
    EXPECT_EQ(compare_values(c, a, COMPARE_LESS), VALUE_TRUE);
    EXPECT_EQ(strict_equals(a, b), VALUE_FALSE);
    EXPECT_EQ(compare_values(make_integer(1), make_string("1\0", 2), COMPARE_EQUAL), VALUE_FALSE);
}

TEST_F(ComparisonOperators, LongStringIsCutBeforeReading)
{
    // The text is 602 bytes long with its x at the very end. Equality with 1 holds only because
    // the cut drops the x; read whole, it would fail as "1x" does.
    std::string digits = "1" + std::string(600, ' ') + "x";
    ValueHandle text = make_string(digits.data(), static_cast<int32_t>(digits.size()));
    EXPECT_EQ(compare_values(make_integer(1), text, COMPARE_EQUAL), VALUE_TRUE);
}

TEST_F(ComparisonOperators, Truthiness)
{
    // Several rows depart from JavaScript: a float NaN is truthy, while containers written with 0
    // are falsy. The string "0" is truthy, since only the empty string is false. Among the named
    // values listed, just true is truthy.
    const struct {
        const char* notation;
        int truthy;
    } cases[] = {
        {"n:true", 1},  {"n:false", 0}, {"n:undefined", 0}, {"n:null", 0}, {"n:NaN", 0},
        {"n:total", 0}, {"i:0", 0},     {"i:-1", 1},        {"f:0", 0},    {"f:-0", 0},
        {"f:nan", 1},   {"f:0.1", 1},   {"s:", 0},          {"s:0", 1},    {"a:0", 0},
        {"a:1", 1},     {"k:0", 0},     {"k:2", 1},         {"o:0", 0},    {"o:1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_truthy(make_value(c.notation)), c.truthy) << c.notation;
    // An index key is falsy even when its number is not zero.
    EXPECT_EQ(is_truthy(make_index_key(3)), 0);
    EXPECT_EQ(is_truthy(make_error_record(ERROR_ORIGIN_NONE, "", 0, "", 0)), 1);
    ValueHandle function;
    alloc_cell(TYPE_FUNCTION, &function, 0);
    EXPECT_EQ(is_truthy(function), 1);
}

std::string typeof_of(ValueHandle v)
{
    // The text is taken by its reported length, so the helper does not depend on a terminating
    // zero byte.
    int32_t length;
    const char* text = typeof_text(v, &length);
    return std::string(text, length);
}

ValueHandle make_instance(const char* class_name)
{
    ValueHandle object = make_value("o:1");
    // The class is stored as an interned name id, which is why InstanceofTable can intern "Point"
    // again and match it.
    set_object_class_name(object, intern_text(class_name, static_cast<int32_t>(std::strlen(class_name))));
    return object;
}

TEST_F(ComparisonOperators, TypeofTexts)
{
    // Integers and floats share "number", null is "object", and the named values NaN and total
    // give "symbol". An object with a class name reports that name instead of "object", as the
    // Point check below shows.
    const struct {
        const char* notation;
        const char* text;
    } cases[] = {
        {"n:undefined", "undefined"}, {"n:true", "boolean"}, {"n:false", "boolean"}, {"n:null", "object"},
        {"n:NaN", "symbol"},          {"n:total", "symbol"}, {"i:3", "number"},      {"f:3", "number"},
        {"s:", "string"},             {"a:0", "object"},     {"k:1", "object"},      {"o:0", "object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeof_of(make_value(c.notation)), c.text) << c.notation;
    ValueHandle function;
    alloc_cell(TYPE_FUNCTION, &function, 0);
    EXPECT_EQ(typeof_of(function), "function");
    EXPECT_EQ(typeof_of(make_instance("Point")), "Point");
    EXPECT_EQ(typeof_of(make_error_record(ERROR_ORIGIN_NONE, "", 0, "", 0)), "object");
}

TEST_F(ComparisonOperators, InstanceofTable)
{
    ValueHandle point = make_instance("Point");
    uint32_t point_id = intern_text("Point", 5);
    ValueHandle error = make_error_record(ERROR_ORIGIN_NUMBER, "1", 1, "x", 1);
    // A value can match several names: an Array is also an Object, and a Point is both a Hash and
    // a Point. Some names that seem to fit do not match: an integer is a Number but no ID_INTEGER,
    // null is an Object but no ID_NULL, and an error record is an Object but no ID_ERROR.
    const struct {
        ValueHandle value;
        uint32_t name;
        bool expected;
    } cases[] = {
        {make_value("a:0"), ID_ARRAY, true},     {make_value("a:0"), ID_OBJECT, true},
        {make_value("k:0"), ID_ARRAY, true},     {make_value("a:0"), ID_HASH, false},
        {error, ID_ERROR, false},                {error, ID_OBJECT, true},
        {make_value("i:1"), ID_NUMBER, true},    {make_value("f:1"), ID_NUMBER, true},
        {make_value("i:1"), ID_INTEGER, false},  {make_value("s:"), ID_STRING, true},
        {make_value("s:"), ID_NUMBER, false},    {make_value("o:0"), ID_HASH, true},
        {make_value("o:0"), ID_UNDEFINED, false},  // a plain Object's class id 0 names nothing
        {point, ID_HASH, true},                  {point, point_id, true},
        {point, ID_ARRAY, false},                {make_value("n:null"), ID_OBJECT, true},
        {make_value("n:null"), ID_NULL, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_instance_of(c.value, c.name), c.expected)
            << describe_value(c.value) << " instanceof " << name_text(c.name);
    // A right operand that is not a name matches nothing, not even Object.
    EXPECT_FALSE(is_instance_of(make_value("a:0"), make_handle(TYPE_INTEGER, ID_OBJECT)));
}

}  // namespace
