// The lastIndex place keeps only a number: the assignments into it neither free the value
// they return nor leave behind the value they do not.
#include "engine/run/evaluator.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/script_fixture.h"

namespace {

using LastIndexPlace = ScriptTest;

TEST_F(LastIndexPlace, AssignmentsLeaveNoCellsAndReturnLiveValues)
{
    load("var re = /a/g; var i = 4; var r;");
    enter_run_phase();
    const char* statements[] = {
        "re.lastIndex = i + 1;", "re.lastIndex += i + 1;", "re.lastIndex -= i + 1;", "re.lastIndex |= i + 1;",
        "re.lastIndex++;",       "re.lastIndex--;",        "++re.lastIndex;",        "--re.lastIndex;",
    };
    for (const char* text : statements) {
        ValueHandle statement = compile_one(text);
        free_if_unreferenced(evaluate(statement));
        int32_t cells = live_cells();
        for (int k = 0; k < 3; k++)
            free_if_unreferenced(evaluate(statement));
        EXPECT_EQ(live_cells(), cells) << text;
    }
    ValueHandle assign = compile_one("r = (re.lastIndex = i + 30);");
    evaluate(assign);
    ValueHandle r = global("r");
    ASSERT_EQ(value_type(r), TYPE_INTEGER);
    EXPECT_EQ(integer_value(r), 34);
    EXPECT_EQ(ref_count(r), 1) << "the variable's alone";
}

}  // namespace
