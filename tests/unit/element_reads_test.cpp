// Element reads whose key is a variable take a shorter way for a held dense Array: the counts
// and cells they leave are those of the same read with a computed key, which holds the Array
// while the key runs.
#include "engine/run/evaluator.h"
#include "engine/run/value_place.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/script_fixture.h"

namespace {

using ElementReads = ScriptTest;

TEST_F(ElementReads, VariableAndComputedKeysLeaveTheSameCounts)
{
    load("var a = [1, [2], 3]; var b = [1, [2], 3]; var k = 1; var r;");
    enter_run_phase();
    ValueHandle direct = compile_one("r = a[k];");
    ValueHandle computed = compile_one("r = b[k + 0];");
    ValueHandle a = global("a");
    ValueHandle b = global("b");
    // From one holder up to the permanent count: 14 turns permanent under a hold.
    for (int holders = 1; holders <= REF_PERMANENT; holders++) {
        while (ref_count(a) < holders) {
            add_ref(a);
            add_ref(b);
        }
        ASSERT_EQ(ref_count(a), ref_count(b));
        evaluate(direct);
        evaluate(computed);
        EXPECT_EQ(ref_count(a), ref_count(b)) << holders << " holders";
        EXPECT_EQ(global("r"), load_u32(array_item_words(b) + 4));
        EXPECT_EQ(ref_count(global("r")), 2) << "the Array's and the variable's";
    }
}

TEST_F(ElementReads, PlacesOfVariableKeys)
{
    load("var a = [10, 20]; var k = 1; var o = {x: 1}; var n = 'x';");
    enter_run_phase();
    ValueHandle read = compile_one("a[k]");
    clear_value_ptr();
    EXPECT_EQ(integer_value(evaluate(read)), 20);
    EXPECT_EQ(value_ptr.kind, VALUE_PTR_ELEMENT);
    EXPECT_EQ(value_ptr.index, 1);
    EXPECT_EQ(value_ptr.container, global("a"));
    EXPECT_EQ(value_ptr.const_flag, 0);
    EXPECT_EQ(integer_value(evaluate(compile_one("o[n]"))), 1);
    EXPECT_EQ(value_ptr.kind, VALUE_PTR_PAIR);
    EXPECT_EQ(value_ptr.container, global("o"));
}

TEST_F(ElementReads, TemporaryContainersGoAfterTheRead)
{
    load("function three() { return [10, [20], 30]; } var k = 1; var r;");
    enter_run_phase();
    const char* statements[] = {"r = three()[k];", "r = [[7], [8]][k];", "r = {m: [1]}.m;"};
    for (const char* text : statements) {
        ValueHandle statement = compile_one(text);
        evaluate(statement);
        int32_t cells = live_cells();
        for (int i = 0; i < 3; i++)
            evaluate(statement);
        EXPECT_EQ(live_cells(), cells) << text;
        EXPECT_EQ(ref_count(global("r")), 1) << text << ": the variable's alone";
    }
}

}  // namespace
