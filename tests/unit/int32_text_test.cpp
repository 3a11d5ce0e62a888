// The decimal text of an Integer, compared with what "%d" gives, and where the engine shows it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/values/number_conversion.h"
#include "engine/values/value_text.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_builders.h"

namespace {

// Values on both sides of a change in the number of digits, around powers of two, and the limits
// of the type. The minimum is a case of its own: its positive counterpart 2147483648 does not fit
// int32_t.
constexpr int32_t EDGE_VALUES[] = {
    0, 1, -1, 9, 10, -9, -10, 99, 100, 999999999, 1000000000, -999999999, -1000000000,
    123456789, -123456789, 2147483646, 2147483647, -2147483647,
    std::numeric_limits<int32_t>::min(), 1 << 30, -(1 << 30), 65535, 65536, -65536,
};

TEST(Int32Text, MatchesPrintfDecimal)
{
    for (int32_t v : EDGE_VALUES) {
        char expected[INT32_TEXT_BYTES];
        // snprintf returns the length without the terminating zero, and write_int32_text must
        // return the same number.
        int n = std::snprintf(expected, sizeof expected, "%d", v);
        char out[INT32_TEXT_BYTES];
        // The filler makes a missing terminator visible: without its own zero after the digits,
        // the text would run on into x characters.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(write_int32_text(v, out), n) << v;
        EXPECT_STREQ(out, expected) << v;
    }
    // Every power of ten and its neighbours, either sign.
    for (int64_t p = 1; p <= 1000000000; p *= 10)
        for (int64_t v : {p - 1, p, p + 1, -p + 1, -p, -p - 1}) {
            // The loops count in int64_t because p reaches 10000000000 before the condition ends
            // them. The values tested stay within 1000000001 of zero, so the casts lose nothing.
            char expected[INT32_TEXT_BYTES], out[INT32_TEXT_BYTES];
            int n = std::snprintf(expected, sizeof expected, "%d", static_cast<int32_t>(v));
            EXPECT_EQ(write_int32_text(static_cast<int32_t>(v), out), n) << v;
            EXPECT_STREQ(out, expected) << v;
        }
}

using Int32TextInValues = EngineTest;

TEST_F(Int32TextInValues, ValueTextShowsTheSameDigits)
{
    for (int32_t v : EDGE_VALUES) {
        TextBuilder buffer;
        int32_t length = 0;
        char* text = value_to_text(make_integer(v), &length, buffer);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), std::to_string(v)) << v;
        // The Integer appears twice so that text after a number is checked as well: -10 must give
        // "[-10,-10]", with nothing between digits and separators.
        text = value_to_text(array_of({make_integer(v), make_integer(v)}), &length, buffer);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "[" + std::to_string(v) + "," + std::to_string(v) + "]") << v;
    }
}

}  // namespace
