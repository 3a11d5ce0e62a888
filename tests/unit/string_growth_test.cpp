// Strings grown by `+` runs: a run assigned back to its first operand's variable grows that
// String in its own storage when nothing else holds it, and moves its text only now and then;
// any other run makes one new String of all its texts.
#include <string>

#include "engine/run/arithmetic_operators.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/script_fixture.h"

namespace {

using StringGrowth = ScriptTest;

TEST_F(StringGrowth, SelfAppendGrowsInPlaceAndMovesRarely)
{
    enter_run_phase();
    load("var s = 'a'; s = s + 'b';");
    ValueHandle s = global("s");
    ValueHandle step = compile_one("s = s + 'xy' + 7;");
    int32_t moves = 0;
    StorageHandle storage = load_u32(cell_ptr(s) + 4);
    for (int32_t i = 0; i < 5000; i++) {
        free_if_unreferenced(evaluate(step));
        ASSERT_EQ(global("s"), s);  // the same String, grown
        moves += load_u32(cell_ptr(s) + 4) != storage;
        storage = load_u32(cell_ptr(s) + 4);
    }
    EXPECT_LT(moves, 40);
    EXPECT_EQ(string_length(s), 2 + 3 * 5000);
    EXPECT_EQ(std::string(string_text(s), 8), "abxy7xy7");
    EXPECT_EQ(string_text(s)[string_length(s)], 0);
    EXPECT_GE(load_i32(cell_ptr(s) + 8), string_length(s));  // the capacity covers the text
    EXPECT_EQ(ref_count(s), 1);
}

TEST_F(StringGrowth, SharedOrOtherTargetsGetANewString)
{
    enter_run_phase();
    load("var s = 'a'; s = s + 'b'; var t = s; var u = '';");
    ValueHandle shared = global("s");
    free_if_unreferenced(evaluate(compile_one("s = s + 'c';")));
    EXPECT_NE(global("s"), shared);
    EXPECT_EQ(std::string(string_text(shared)), "ab");
    free_if_unreferenced(evaluate(compile_one("u = s + 'd' + 'e';")));
    ValueHandle u = global("u");
    EXPECT_EQ(std::string(string_text(u)), "abcde");
    EXPECT_EQ(load_i32(cell_ptr(u) + 8), 5 + 8);  // a new String's capacity: length + 8
    EXPECT_EQ(std::string(string_text(global("s"))), "abc");
}

}  // namespace

namespace {

TEST_F(StringGrowth, PlusAssignGrowsAStringOnlyItsPlaceHolds)
{
    enter_run_phase();
    load("var a = ['p' + 'q']; var s = 'x' + 'y'; var t = s;");
    ValueHandle element = load_u32(storage_ptr(load_u32(cell_ptr(global("a")) + 4)));
    free_if_unreferenced(evaluate(compile_one("a[0] += 'r';")));
    EXPECT_EQ(load_u32(storage_ptr(load_u32(cell_ptr(global("a")) + 4))), element);
    EXPECT_EQ(std::string(string_text(element)), "pqr");
    ValueHandle shared = global("s");
    free_if_unreferenced(evaluate(compile_one("s += 'z';")));
    EXPECT_NE(global("s"), shared);
    EXPECT_EQ(std::string(string_text(global("t"))), "xy");
    EXPECT_EQ(std::string(string_text(global("s"))), "xyz");
}

}  // namespace
