// A store through a member, element or variable place releases what the place held as
// release_value does: shared values lose one count, a permanent one keeps its count, a sole
// one goes with what only it holds.
#include "engine/run/evaluator.h"
#include "engine/run/value_place.h"
#include "tests/unit/script_fixture.h"

namespace {

using PlaceStores = ScriptTest;

TEST_F(PlaceStores, StoresReleaseTheOldValueAsReleaseValueDoes)
{
    load("var o = {w: 0, x: 0}; var a = [0, 0]; var k = 1; var g = 0;");
    enter_run_phase();
    ValueHandle fresh = compile_one("[[1], 'text', {m: [2]}]");
    // The cells one value like those stored below takes with it when its last count goes.
    ValueHandle sample = add_ref(evaluate(fresh));
    int32_t with_sample = live_cells();
    release_value(sample);
    int32_t freed_alone = with_sample - live_cells();
    ASSERT_GT(freed_alone, 2);

    const char* targets[] = {"o.x", "a[k]", "g"};
    for (const char* target : targets) {
        std::string name = target;
        ValueHandle fill = compile_one(name + " = [[1], 'text', {m: [2]}];");
        ValueHandle read = compile_one(name + ";");
        ValueHandle clear = compile_one(name + " = undefined;");
        // Extra holders besides the place: none, some, and those that reach the permanent count.
        for (int extra : {0, 1, 2, 13, 14}) {
            evaluate(fill);
            ValueHandle old = evaluate(read);
            ASSERT_EQ(ref_count(old), 1) << name;
            for (int i = 0; i < extra; i++)
                add_ref(old);
            int32_t before = live_cells();
            evaluate(clear);
            if (extra == 0) {
                EXPECT_EQ(before - live_cells(), freed_alone) << name;
                continue;
            }
            EXPECT_EQ(live_cells(), before) << name << " with " << extra << " more";
            EXPECT_EQ(ref_count(old), extra + 1 >= REF_PERMANENT ? REF_PERMANENT : extra) << name << " with " << extra;
            if (extra + 1 < REF_PERMANENT)
                while (ref_count(old) > 1)
                    release_value(old);
            if (ref_count(old) == 1)
                release_value(old);
        }
        // An immediate in the place is replaced with nothing to release.
        int32_t before = live_cells();
        evaluate(clear);
        EXPECT_EQ(live_cells(), before) << name;
    }
}

// A number, a String and a container made by the run and stored into each kind of place
// are given back whole when the place is overwritten: no cell or storage record stays.
TEST_F(PlaceStores, AnOverwrittenValueGivesBackAllItHeld)
{
    load("var o = {w: 0, x: 0}; var a = [0, 0]; var k = 1; var g = 0;"
         "function in_local(n) { var v = 0; for (var i = 0; i < n; i++) { v = k / 4; v = 'x' + k; v = [k]; v = k + 1; } return v; }");
    enter_run_phase();
    const char* values[] = {"k + 1", "k / 4", "'x' + k", "[k, 'y' + k]"};
    for (const char* target : {"o.x", "a[k]", "g"}) {
        for (const char* value : values) {
            std::string name = target;
            ValueHandle fill = compile_one(name + " = " + value + ";");
            ValueHandle clear = compile_one(name + " = 0;");
            evaluate(clear);
            int32_t cells = live_cells();
            int32_t storage = storage_in_use();
            evaluate(fill);
            evaluate(clear);
            EXPECT_EQ(live_cells(), cells) << name << " = " << value;
            EXPECT_EQ(storage_in_use(), storage) << name << " = " << value;
        }
    }
    ValueHandle call = compile_one("in_local(3);");
    free_if_unreferenced(evaluate(call));
    int32_t cells = live_cells();
    int32_t storage = storage_in_use();
    free_if_unreferenced(evaluate(call));
    EXPECT_EQ(live_cells(), cells);
    EXPECT_EQ(storage_in_use(), storage);
}

}  // namespace
