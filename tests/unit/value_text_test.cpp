// Value text: the text form of every kind in both routines, the quoting rules of nested
// containers, buffer growth, and the raises for values without text or nested too deep.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "engine/values/value_text.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_builders.h"

namespace {

using ValueText = EngineTest;

// Writes values as text through two routines and compares the results with literal strings:
// plain_text goes through value_to_text, appended_text through append_value_text with its quote
// switch. Both helpers also check that the reported length agrees with the terminating zero. The
// routines differ in the form of a top-level object or operation and in the error code they raise,
// but value_to_text leaves the elements of a container to the append form. The later tests pass
// their own TextBuilder over a small array, to see when text stays in the caller's memory and when
// the builder moves to a block that it owns.
std::string plain_text(ValueHandle value)
{
    TextBuilder buffer;
    // No text has length -1, so a routine that leaves the length unset fails the comparison below.
    int32_t length = -1;
    char* text = value_to_text(value, &length, buffer);
    EXPECT_EQ(static_cast<int32_t>(std::strlen(text)), length);
    return std::string(text, length);
}

std::string appended_text(ValueHandle value, int quote)
{
    TextBuilder buffer;
    char* text = append_value_text(value, buffer, quote);
    // The builder starts empty here, so used must equal the length of this one value's text.
    EXPECT_EQ(static_cast<int32_t>(std::strlen(text)), buffer.used);
    return std::string(text, buffer.used);
}

std::string raised_code(const ScriptJump& jump)
{
    ErrorFields fields = error_fields(jump.value);
    // The code is taken by its stored length and does not depend on a terminating zero.
    return std::string(fields.code, fields.code_length);
}

// One value with the text expected from each of the three ways of writing it, so that a row shows
// side by side where the forms part.
struct TextCase {
    const char* what;
    ValueHandle value;
    std::string plain;     // value_to_text
    std::string bare;      // append_value_text, quote 0
    std::string quoted;    // append_value_text, quote 1
};

TEST_F(ValueText, TextForms)
{
    // Mixes index keys with a name key, and jumps from 0 to 12 to show that the key itself is
    // written and not the element's position.
    ValueHandle keyed = keyed_of({{make_index_key(0), make_string("x", 1)},
                                  {intern_text("name", 4), make_integer(2)},
                                  {make_index_key(12), array_of({make_string("y", 1)})}});
    ValueHandle object = object_of({{intern_text("a", 1), make_string("x", 1)},
                                    {intern_text("list", 4), array_of({make_string("y", 1), make_integer(1)})}});
    // Doubles are rounded to ten decimals and keep at least one, so 2/3 gives 0.6666666667 and
    // 1e-11 gives 0.0. Quotes inside a string are not escaped. Quote 0 leaves strings in arrays
    // bare, but values inside an object are quoted whatever the switch says. The append form puts
    // object keys in single quotes; value_to_text writes them bare for the outermost object, while
    // an object inside an array still gets the quoted keys.
    const TextCase cases[] = {
        {"integer", make_integer(-42), "-42", "-42", "-42"},
        {"double 3", make_double(3.0), "3.0", "3.0", "3.0"},
        {"double 0.1", make_double(0.1), "0.1", "0.1", "0.1"},
        {"double 2/3", make_double(2.0 / 3.0), "0.6666666667", "0.6666666667", "0.6666666667"},
        {"double 1e21", make_double(1e21), "1000000000000000000000.0", "1000000000000000000000.0",
         "1000000000000000000000.0"},
        {"double 1e-11", make_double(1e-11), "0.0", "0.0", "0.0"},
        {"double -0", make_double(-0.0), "-0.0", "-0.0", "-0.0"},
        {"double NaN", make_double(std::nan("")), "NaN", "NaN", "NaN"},
        {"double -inf", make_double(-std::numeric_limits<double>::infinity()), "-Infinity", "-Infinity",
         "-Infinity"},
        {"constant undefined", VALUE_UNDEFINED, "undefined", "undefined", "undefined"},
        {"constant null", VALUE_NULL, "null", "null", "null"},
        {"constant NaN", VALUE_NAN, "NaN", "NaN", "NaN"},
        {"name", intern_text("counter", 7), "counter", "counter", "counter"},
        {"string with quotes", make_string("say \"hi\"", 8), "say \"hi\"", "say \"hi\"", "\"say \"hi\"\""},
        {"empty string", make_string("", 0), "", "", "\"\""},
        {"nested array", array_of({make_integer(1), make_string("a", 1), array_of({VALUE_TRUE, make_string("b", 1)})}),
         "[1,\"a\",[true,\"b\"]]", "[1,a,[true,b]]", "[1,\"a\",[true,\"b\"]]"},
        {"empty array", array_of({}), "[]", "[]", "[]"},
        {"keyed array", keyed, "[0:\"x\",name:2,12:[\"y\"]]", "[0:x,name:2,12:[y]]", "[0:\"x\",name:2,12:[\"y\"]]"},
        {"empty keyed array", keyed_of({}), "[]", "[]", "[]"},
        {"object", object, "{a:\"x\",list:[\"y\",1]}", "{'a':\"x\",'list':[\"y\",1]}", "{'a':\"x\",'list':[\"y\",1]}"},
        {"empty object", object_of({}), "{}", "{}", "{}"},
        {"object inside array", array_of({make_string("s", 1), object_of({{intern_text("k", 1), make_string("v", 1)}})}),
         "[\"s\",{'k':\"v\"}]", "[s,{'k':\"v\"}]", "[\"s\",{'k':\"v\"}]"},
        {"error value", make_error_record(ERROR_ORIGIN_NUMBER, "2330", 4, "ゼロ除算", 12), "2330:ゼロ除算", "2330:ゼロ除算",
         "2330:ゼロ除算"},
        {"operation", make_operation(OP_POSTFIX_INCREMENT, 0, nullptr, 0), "operation_index: 101", "Operation", "Operation"},
        {"array of operation", array_of({make_operation(OP_POSTFIX_INCREMENT, 0, nullptr, 0)}), "[Operation]", "[Operation]",
         "[Operation]"},
        {"SQL_Object", record_value(TYPE_SQL), "SQL_Object", "SQL_Object", "SQL_Object"},
        {"DB_Connection", record_value(TYPE_CONNECTION), "DB_Connection", "DB_Connection", "DB_Connection"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plain_text(c.value), c.plain);
        EXPECT_EQ(appended_text(c.value, 0), c.bare);
        EXPECT_EQ(appended_text(c.value, 1), c.quoted);
    }
}

TEST_F(ValueText, ValuesWithoutTextRaise)
{
    ValueHandle function;
    alloc_cell(TYPE_FUNCTION, &function, 0);
    for (ValueHandle value : {function, make_index_key(3), make_handle(4, 0)}) {
        SCOPED_TRACE(value);
        ScriptJump plain = expect_jump([&] { plain_text(value); });
        // The code tells which routine raised: 2522 for value_to_text, 2520 for the append form.
        EXPECT_EQ(raised_code(plain), "2522");
        EXPECT_NE(raised_message(plain).find("データの型不正"), std::string::npos);
        ScriptJump appended = expect_jump([&] { appended_text(value, 1); });
        EXPECT_EQ(raised_code(appended), "2520");
        EXPECT_NE(raised_message(appended).find("データの型不正"), std::string::npos);
        // An element is written by the append form, also under value_to_text.
        ScriptJump element = expect_jump([&] { plain_text(array_of({make_integer(1), value})); });
        EXPECT_EQ(raised_code(element), "2520");
    }
}

// A Date's text is its calendar fields, with the milliseconds only when they are not 0, and
// is never quoted, also as an element.
TEST_F(ValueText, DateTextShowsMillisecondsOnlyWhenSet)
{
    ValueHandle date;
    uint8_t* cell = alloc_cell(TYPE_DATE, &date, 0);
    // Months count from 0 in the cell, so 0 is written as 01.
    set_date_month(cell, 0);   // January
    set_date_hour(cell, 10);  // hour
    // The day takes the low five bits and the weekday sits above them: 15 | 1 << 5 is 47.
    set_date_day_and_weekday(cell, 15 | 1 << 5);
    set_date_minute(cell, 30);
    set_date_second(cell, 5);
    set_date_year(cell, 2024);
    // No milliseconds have been set yet, so the text stops at the seconds.
    EXPECT_EQ(plain_text(date), "2024-01-15 10:30:05");
    EXPECT_EQ(appended_text(date, 1), "2024-01-15 10:30:05");
    // Milliseconds are padded to three digits, so 7 is written as .007.
    set_date_milliseconds(cell, 7);
    EXPECT_EQ(plain_text(array_of({date})), "[2024-01-15 10:30:05.007]");
}

TEST_F(ValueText, PlainTextUsesCallerBufferWhileItFits)
{
    char own[64];
    TextBuilder buffer(own, sizeof own);
    int32_t length;
    EXPECT_EQ(value_to_text(make_integer(12345), &length, buffer), own);
    EXPECT_STREQ(own, "12345");
    EXPECT_FALSE(buffer.owned);
    std::string text(40, 'x');  // 40 + 24 reaches the capacity: a fresh block replaces it
    char* grown = value_to_text(make_string(text.data(), 40), &length, buffer);
    EXPECT_NE(grown, own);
    EXPECT_TRUE(buffer.owned);
    // The old text is replaced and not kept, so the new size is the text length plus the growth
    // step, without the former 64. The append form, which keeps the text, adds its growth to the
    // 64.
    EXPECT_EQ(buffer.capacity, 40 + buffer_size(3096, 32));
    EXPECT_EQ(std::string(grown, length), text);
    // A container starts at position 0 of the buffer, whatever it held.
    buffer.used = 30;
    EXPECT_STREQ(value_to_text(array_of({make_integer(1)}), &length, buffer), "[1]");
    EXPECT_EQ(length, 3);
}

TEST_F(ValueText, AppendGrowsKeepingTextAndLeavesSlack)
{
    char own[64];
    TextBuilder buffer(own, sizeof own);
    // 10 + 24 stays below 64, so the caller's array is still in use.
    append_value_text(make_string("0123456789", 10), buffer, 0);
    EXPECT_EQ(buffer.text, own);
    std::string text(40, 'y');
    append_value_text(make_string(text.data(), 40), buffer, 0);  // 10 + 40 + 24 exceeds 64
    EXPECT_TRUE(buffer.owned);
    // The normal build grows by value text's own step; the small-buffers build's tiny step
    // gives way to the builder's half-capacity rule, so only its reach is checked there.
    constexpr int32_t step = buffer_size(3096, 32);
    if (step == 3096)
        EXPECT_EQ(buffer.capacity, 64 + 40 + step);
    else
        EXPECT_GE(buffer.capacity, 64 + 40 + step);
    EXPECT_EQ(std::string(buffer.text), "0123456789" + text);
    std::string expected = "0123456789" + text;
    for (int i = 0; i < 2000; i++) {
        // Odd steps append integers and even steps strings of 1 to 37 characters, so growth is met
        // at many different fill levels.
        ValueHandle item = i % 2 ? make_integer(i) : make_string(text.data(), 1 + i % 37);
        append_value_text(item, buffer, 1);
        expected += i % 2 ? std::to_string(i) : "\"" + text.substr(0, 1 + i % 37) + "\"";
        // At least 24 bytes stay free after each append. ASSERT is used because later appends
        // build on this one.
        ASSERT_GE(buffer.capacity - buffer.used, 24);
    }
    EXPECT_EQ(std::string(buffer.text, buffer.used), expected);
}

TEST_F(ValueText, LongTextsAndLongKeys)
{
    std::string key(200, 'k');
    // 5000 characters are more than one normal growth step of 3096, so growth has to count the
    // text's own length as well.
    std::string long_text(5000, 'z');
    ValueHandle object = object_of({{intern_text(key.data(), 200), make_string(long_text.data(), 5000)}});
    // Here the append form quotes the long key, so the text around it grows too; value_to_text
    // below writes the same key bare.
    EXPECT_EQ(appended_text(object, 0), "{'" + key + "':\"" + long_text + "\"}");
    EXPECT_EQ(plain_text(object), "{" + key + ":\"" + long_text + "\"}");
    ValueHandle error = make_error_record(ERROR_ORIGIN_NUMBER, "9", 1, long_text.data(), 5000);
    EXPECT_EQ(plain_text(error), "9:" + long_text);
}

TEST_F(ValueText, RaiseAfterGrowthLeavesBufferOwnedByCaller)
{
    enter_run_phase();
    ValueHandle function;
    alloc_cell(TYPE_FUNCTION, &function, 0);
    std::string long_text(5000, 'q');
    // The long string comes before the function, so the buffer has already moved to a block of its
    // own when the function raises.
    ValueHandle array = array_of({make_string(long_text.data(), 5000), function});
    char own[32];
    // Declared outside the lambda, so the builder is still there after the jump and its destructor
    // can free the block.
    TextBuilder buffer(own, sizeof own);
    expect_jump([&] { append_value_text(array, buffer, 1); });
    ASSERT_TRUE(buffer.owned);  // freed by the buffer itself; the leak checker watches this
    // The text written before the raise stays in the buffer, up to and including the comma before
    // the element that failed.
    EXPECT_EQ(std::string(buffer.text, buffer.used), "[\"" + long_text + "\",");
}

TEST_F(ValueText, SelfContainingValuesRaise)
{
    for (int type : {TYPE_ARRAY, TYPE_KEYED, TYPE_OBJECT}) {
        SCOPED_TRACE(type);
        ValueHandle container = type == TYPE_ARRAY   ? array_of({make_integer(1), VALUE_UNDEFINED})
                                : type == TYPE_KEYED ? keyed_of({{make_index_key(0), VALUE_UNDEFINED}})
                                                     : object_of({{intern_text("self", 4), VALUE_UNDEFINED}});
        // The handle is needed before it can be stored, so the container is first built with a
        // placeholder as its last element.
        set_last_element(container, container);
        ScriptJump plain = expect_jump([&] { plain_text(container); });
        // Although elements are written by the append form, endless nesting is reported with the
        // code of the routine that was called: 2522 here, 2520 from the append form below.
        EXPECT_EQ(raised_code(plain), "2522");
        EXPECT_NE(raised_message(plain).find("データの型不正"), std::string::npos);
        ScriptJump appended = expect_jump([&] { appended_text(container, 0); });
        EXPECT_EQ(raised_code(appended), "2520");
    }
}

TEST_F(ValueText, NestingDepthIsBounded)
{
    ValueHandle deepest = nested_arrays(1000);
    // The innermost array is empty, so 1000 levels give 1000 opening and 1000 closing brackets
    // with nothing between them.
    std::string expected = std::string(1000, '[') + std::string(1000, ']');
    EXPECT_EQ(plain_text(deepest), expected);
    EXPECT_EQ(appended_text(deepest, 1), expected);
    // One level more than the limit, which both routines refuse, each with its own code.
    ValueHandle too_deep = nested_arrays(1001);
    EXPECT_EQ(raised_code(expect_jump([&] { plain_text(too_deep); })), "2522");
    EXPECT_EQ(raised_code(expect_jump([&] { appended_text(too_deep, 0); })), "2520");
    enter_run_phase();  // the run-phase areas hold this many small lists
    ValueHandle far_too_deep = nested_arrays(200000);  // far past what the C stack would hold
    EXPECT_EQ(raised_code(expect_jump([&] { plain_text(far_too_deep); })), "2522");
}

}  // namespace
