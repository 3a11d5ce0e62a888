// In the run phase a temporary number operand's cell takes an operator's result: only a
// cell nobody else holds is written, never a variable's value, an element or a literal of
// the code.
#include <string>
#include <vector>

#include "engine/run/evaluator.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "tests/unit/script_fixture.h"
#include "tests/unit/value_notation.h"

namespace {

using OperandReuse = ScriptTest;

ValueHandle operation(int opcode, const std::vector<ValueHandle>& operands)
{
    return make_operation(opcode, static_cast<int32_t>(operands.size()), operands.data(), 0);
}

// Each run writes its result into the inner run's temporary (no cell is made or freed), and
// the literals keep their numbers however often the code runs.
TEST_F(OperandReuse, LiteralsKeepTheirNumbers)
{
    enter_run_phase();
    ValueHandle one = make_value("i:1");
    ValueHandle two = make_value("i:2");
    ValueHandle three = make_value("i:3");
    ValueHandle half = make_value("f:0.5");
    const struct {
        int opcode;
        bool inner_first;
        ValueHandle other;
        const char* expected;
    } cases[] = {
        {OP_SUBTRACT, true, three, "Integer 0"},
        {OP_MULTIPLY, false, three, "Integer 9"},
        {OP_MODULO, true, two, "Integer 1"},
        {OP_ADD, true, three, "Integer 6"},
        {OP_ADD, false, three, "Integer 6"},
        {OP_MULTIPLY, true, half, "Float 1.5"},
    };
    for (const auto& c : cases) {
        ValueHandle inner = operation(OP_ADD, {one, two});
        ValueHandle op = operation(c.opcode, c.inner_first ? std::vector{inner, c.other} : std::vector{c.other, inner});
        for (int k = 0; k < 3; k++) {
            ValueHandle temporary = evaluate(inner);  // the cell the inner run is given next
            free_if_unreferenced(temporary);
            int32_t live = live_cells();
            ValueHandle result = evaluate(op);
            EXPECT_EQ(describe_value(result), c.expected) << c.opcode;
            EXPECT_EQ(result & 0xFFFFFF, temporary & 0xFFFFFF) << c.opcode;
            EXPECT_EQ(ref_count(result), 0);
            EXPECT_EQ(live_cells(), live + 1) << c.opcode;
            free_if_unreferenced(result);
        }
    }
    EXPECT_EQ(describe_value(one), "Integer 1");
    EXPECT_EQ(describe_value(two), "Integer 2");
    EXPECT_EQ(describe_value(three), "Integer 3");
    EXPECT_EQ(describe_value(half), "Float 0.5");
}

// Results never land in a variable's value, an element or a literal of a loop's body.
TEST_F(OperandReuse, HeldValuesAreNeverWritten)
{
    enter_run_phase();
    load("var a = 5; var list = [7]; var b;");
    ValueHandle a = global("a");
    int holders = ref_count(a);
    ValueHandle seven = load_u32(storage_ptr(array_items(global("list"))));
    load("b = a + 1; b = (a + 0) + a; b = a + (a + 0); b = (a * 1) - 1; b = a - (a * 1);"
         "b = a % 3; b = (a + 0) % list[0]; b = list[0] * (a + 0); b = list[0] + (list[0] - 0);"
         "var c = a; c++; c += 1; c -= (a + 0); ++c; c += (a * 1); c *= (a - 4);"
         "var t = 0; for (var j = 0; j < 4; j++) { t = (t + j * 3) % 5; t = t + 3 - 3; }");
    EXPECT_EQ(global("a"), a);
    EXPECT_EQ(describe_value(a), "Integer 5");
    EXPECT_EQ(ref_count(a), holders);
    EXPECT_EQ(describe_value(seven), "Integer 7");
    EXPECT_EQ(load_u32(storage_ptr(array_items(global("list")))), seven);
    EXPECT_EQ(describe_value(global("b")), "Integer 14");
    EXPECT_EQ(describe_value(global("c")), "Integer 8");
    EXPECT_EQ(describe_value(global("t")), "Integer 3");
    load("var u = 0; for (var k = 0; k < 3; k++) u = u * 10 + 3;");
    EXPECT_EQ(describe_value(global("u")), "Integer 333");
}

// Beside a right operand that is a name or number literal, the left value is read without a
// hold, and keeps the count a hold taken and let go would leave: a count of 14 turns
// permanent, every other count comes back as it was.
TEST_F(OperandReuse, UnheldLeftValueCountsAsIfHeld)
{
    enter_run_phase();
    ValueHandle one = make_value("i:1");
    for (int opcode : {OP_ADD, OP_LESS, OP_EQUAL})
        for (const char* notation : {"i:7", "f:1.5"})
            for (int holders : {1, 13, 14, 15}) {
                ValueHandle left = make_value(notation);
                ValueHandle op = operation(opcode, {left, one});
                while (ref_count(left) < holders)
                    add_ref(left);
                free_if_unreferenced(evaluate(op));
                EXPECT_EQ(ref_count(left), holders == 14 ? 15 : holders) << opcode << " " << notation;
                EXPECT_EQ(describe_value(left), notation[0] == 'i' ? "Integer 7" : "Float 1.5");
            }
}

}  // namespace
