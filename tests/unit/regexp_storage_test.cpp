// The storage of RegExp values: a temporary RegExp gives back its record, its node lists and
// its nested patterns, also when one of its properties is read or its lastIndex assigned, so
// the storage in use stays flat however many rounds a loop makes.
#include "script_fixture.h"

#include "engine/values/cell_layouts.h"

namespace {

class RegexpStorageTest : public ScriptTest {};

TEST_F(RegexpStorageTest, TemporaryRegexpsGiveTheirStorageBack)
{
    enter_run_phase();
    load("function rounds(n) {"
         "  var k = 0;"
         "  for (var i = 0; i < n; i++) {"
         "    var r = RegExp('(?:a|b(c))+d(?=d)|e', 'g');"
         "    if (RegExp('x', 'g').global) k++;"
         "    RegExp('y', 'g').lastIndex = 4;"
         "    if (RegExp('(z)', 'i').test('Z')) k++;"
         "    k += 'a1b2'.split(/(\\d)/).length + 'ab'.search('b|') + 'abab'.str_matchAll('(a)').length;"
         "  }"
         "  return k;"
         "}");
    ValueHandle call = compile_one("rounds(200)");
    free_if_unreferenced(evaluate(call));
    int32_t storage = storage_in_use();
    int32_t cells = live_cells();
    for (int round = 0; round < 5; round++) {
        ValueHandle k = evaluate(call);
        EXPECT_EQ(integer_value(k), 200 * 8);
        free_if_unreferenced(k);
        EXPECT_EQ(storage_in_use(), storage) << "round " << round;
        EXPECT_EQ(live_cells(), cells) << "round " << round;
    }
}

}  // namespace
