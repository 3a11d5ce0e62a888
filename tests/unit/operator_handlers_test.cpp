// The operator handlers over compiled Operations: folding runs of operands left to right,
// the order of operand checks, and the disposal of temporary operands on every path.
#include <string>
#include <vector>

#include "engine/run/arithmetic_operators.h"
#include "engine/run/comparison_operators.h"
#include "engine/run/evaluator.h"
#include "engine/values/opcodes.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_notation.h"

namespace {

using OperatorHandlers = EngineTest;

// Builds the Operation straight from a list of operands, without the compiler, so a test can pick
// operand runs and types freely and nest one Operation as an operand of another.
ValueHandle operation(int opcode, const std::vector<ValueHandle>& operands)
{
    return make_operation(opcode, static_cast<int32_t>(operands.size()), operands.data(), 0);
}

ValueHandle run(ValueHandle op) { return evaluate(op); }

std::vector<ValueHandle> values(std::initializer_list<const char*> notations)
{
    std::vector<ValueHandle> out;
    for (const char* s : notations)
        out.push_back(make_value(s));
    return out;
}

// The operand types seen so far decide each step of an addition: 1 + 2 + x adds the integers first
// and gives 3x, while a + 1 + 2.5 is text from the first step and gives a12.5. Integer addition
// wraps before the float joins in: 2147483647 + 1 becomes -2147483648, and adding 0.5 gives
// -2147483647.5.
TEST_F(OperatorHandlers, RunsFoldLeftToRight)
{
    // The modulo row pins the sign rule: -7 modulo 3 is 2, not the -1 of the C++ operator, and 2
    // modulo 5 stays 2. In the multiply row the text 3.0 counts as a float, so the product is
    // Float 12.
    const struct {
        int opcode;
        std::initializer_list<const char*> operands;
        const char* expected;
    } cases[] = {
        {OP_ADD, {"s:a", "i:1", "f:2.5"}, "String a12.5"},
        {OP_ADD, {"i:1", "i:2", "s:x"}, "String 3x"},
        {OP_ADD, {"i:2147483647", "i:1", "f:0.5"}, "Float -2147483647.5"},
        {OP_SUBTRACT, {"i:2147483647", "i:-1", "i:1"}, "Integer 2147483647"},  // one truncation, at the end
        {OP_DIVIDE, {"i:8", "i:3", "i:2"}, "Integer 1"},
        {OP_SUBTRACT, {"i:7", "f:1.5", "i:1"}, "Float 4.5"},
        {OP_MULTIPLY, {"s:3.0", "i:2", "i:2"}, "Float 12"},
        {OP_MODULO, {"i:-7", "i:3", "i:5"}, "Integer 2"},
        {OP_BIT_AND, {"i:6", "i:3", "i:2"}, "Integer 2"},
        {OP_BIT_OR, {"i:1", "i:2", "i:4", "i:8"}, "Integer 15"},
        {OP_BIT_XOR, {"i:7", "i:1", "i:2"}, "Integer 4"},
    };
    for (const auto& c : cases) {
        ValueHandle result = run(operation(c.opcode, values(c.operands)));
        EXPECT_EQ(describe_value(result), c.expected) << c.opcode;
    }
}

// The position of a bad operand can change the code: a float raises 2257 as the first operand of a
// bitwise and, but 2260 as the third.
TEST_F(OperatorHandlers, LaterOperandErrors)
{
    const struct {
        int opcode;
        std::initializer_list<const char*> operands;
        const char* code;
    } cases[] = {
        {OP_BIT_AND, {"i:1", "i:2", "f:1.5"}, "2260"},
        {OP_BIT_AND, {"f:1.5", "i:2"}, "2257"},
        {OP_DIVIDE, {"i:1", "i:2", "i:0"}, "2330"},
        {OP_ADD, {"s:a", "i:1", "a:0"}, "2240"},
        {OP_SUBTRACT, {"i:1", "i:2", "s:z"}, "2305"},
    };
    for (const auto& c : cases) {
        // Built outside the lambda, so the jump caught below can come only from the evaluation.
        ValueHandle op = operation(c.opcode, values(c.operands));
        ScriptJump jump = expect_jump([&] { run(op); });
        EXPECT_EQ(error_code(jump), c.code) << c.opcode;
    }
}

// In the load phase a freed cell is only counted, so the count shows each disposal.
TEST_F(OperatorHandlers, TemporaryOperandsAreDisposed)
{
    // Evaluates to the temporary 3, the one cell each case expects to see disposed of. Each call
    // builds a new Operation.
    auto inner = [] { return operation(OP_ADD, values({"i:1", "i:2"})); };
    const struct {
        int opcode;
        const char* other;
        const char* expected;
    } cases[] = {
        {OP_ADD, "i:3", "Integer 6"},
        {OP_SUBTRACT, "i:3", "Integer 0"},
        {OP_BIT_AND, "i:2", "Integer 2"},
        {OP_SHIFT_LEFT, "i:1", "Integer 6"},
        {OP_LESS, "i:5", "Name true"},
        {OP_EQUAL, "s:3", "Name true"},
        {OP_STRICT_EQUAL, "i:3", "Name true"},
    };
    for (const auto& c : cases) {
        ValueHandle op = operation(c.opcode, {inner(), make_value(c.other)});
        // Read after the Operation is built, so only what the evaluation frees is counted.
        int32_t freed = cell_blocks.free_count;
        EXPECT_EQ(describe_value(run(op)), c.expected) << c.opcode;
        // Exactly one more: the temporary goes, while the literal operand and the result must not
        // be counted as freed.
        EXPECT_EQ(cell_blocks.free_count, freed + 1) << c.opcode;
    }
    for (int opcode : {OP_NOT, OP_TYPEOF, OP_INSTANCEOF}) {
        std::vector<ValueHandle> operands = {inner()};
        // instanceof needs a second operand, and a name is what the compiler puts there too.
        if (opcode == OP_INSTANCEOF)
            operands.push_back(ID_NUMBER);
        ValueHandle op = operation(opcode, operands);
        int32_t freed = cell_blocks.free_count;
        run(op);
        EXPECT_EQ(cell_blocks.free_count, freed + 1) << opcode;
    }
}

TEST_F(OperatorHandlers, RaisedErrorStillDisposesOfOperands)
{
    ValueHandle inner = operation(OP_ADD, values({"i:1", "i:2"}));
    // The temporary stands first, so it already exists when the second operand is refused.
    ValueHandle op = operation(OP_ADD, {inner, VALUE_TRUE});
    int32_t freed = cell_blocks.free_count;
    ScriptJump jump = expect_jump([&] { run(op); });
    EXPECT_EQ(error_code(jump), "2240");
    // The error leaves the handler by a jump, so code placed after the raise would not run; the
    // temporary 3 has to be disposed of on the error path as well.
    EXPECT_EQ(cell_blocks.free_count, freed + 1);
}

TEST_F(OperatorHandlers, ShiftChecksTheLeftOperandFirst)
{
    ValueHandle failing = operation(OP_ADD, {VALUE_TRUE, make_value("i:1")});  // would raise 2240
    // Code 2265 belongs to the left operand 1.5. Had the right side been evaluated first, its own
    // 2240 would have come out instead.
    ScriptJump jump = expect_jump([&] { run(operation(OP_SHIFT_LEFT, {make_value("f:1.5"), failing})); });
    EXPECT_EQ(error_code(jump), "2265");
    // The shift works on the unsigned 32-bit pattern: -1 is 0xFFFFFFFF, and one step right gives
    // 0x7FFFFFFF.
    EXPECT_EQ(describe_value(run(operation(OP_UNSIGNED_SHIFT_RIGHT, values({"i:-1", "i:1"})))), "Integer 2147483647");
}

TEST_F(OperatorHandlers, NotAndInvertOfTemporaries)
{
    ValueHandle inner = operation(OP_ADD, values({"i:1", "i:2"}));
    ValueHandle result = run(operation(OP_BIT_NOT, {inner}));
    EXPECT_EQ(describe_value(result), "Integer -4");
    // A count of 0 marks the result as a temporary that nobody holds yet.
    EXPECT_EQ(ref_count(result), 0);
    // An array negates to true here, whereas standard JavaScript treats every object as truthy.
    EXPECT_EQ(run(operation(OP_NOT, values({"a:0"}))), VALUE_TRUE);
    EXPECT_EQ(run(operation(OP_NOT, values({"s:x"}))), VALUE_FALSE);
    EXPECT_EQ(run(operation(OP_NOT_EQUAL, values({"i:1", "s:1x"}))), VALUE_TRUE);
    // Strict comparison tells Integer 1 from Float 1, although both have the same numeric value.
    EXPECT_EQ(run(operation(OP_STRICT_NOT_EQUAL, values({"i:1", "f:1"}))), VALUE_TRUE);
}

TEST_F(OperatorHandlers, TypeofAndInstanceof)
{
    EXPECT_EQ(describe_value(run(operation(OP_TYPEOF, values({"a:0"})))), "String object");
    // Differs from standard JavaScript, where typeof NaN is number.
    EXPECT_EQ(describe_value(run(operation(OP_TYPEOF, {VALUE_NAN}))), "String symbol");
    EXPECT_EQ(run(operation(OP_INSTANCEOF, {make_value("a:0"), ID_ARRAY})), VALUE_TRUE);
    EXPECT_EQ(run(operation(OP_INSTANCEOF, {make_value("a:0"), ID_OBJECT})), VALUE_TRUE);
    EXPECT_EQ(run(operation(OP_INSTANCEOF, {make_value("i:1"), ID_STRING})), VALUE_FALSE);
}

// The table is indexed by opcode less OPCODE_FIRST, so an entry added or dropped in the wrong
// place would shift the handlers after it; these samples would expose such a shift.
TEST_F(OperatorHandlers, TableHoldsTheHandlers)
{
    EXPECT_EQ(OPCODE_HANDLERS[OP_ADD - OPCODE_FIRST], &add_operator);
    EXPECT_EQ(OPCODE_HANDLERS[OP_POWER - OPCODE_FIRST], &power_operator);
    EXPECT_EQ(OPCODE_HANDLERS[OP_UNSIGNED_SHIFT_RIGHT - OPCODE_FIRST], &unsigned_shift_right_operator);
    EXPECT_EQ(OPCODE_HANDLERS[OP_TYPEOF - OPCODE_FIRST], &typeof_operator);
    EXPECT_EQ(OPCODE_HANDLERS[OP_STRICT_NOT_EQUAL - OPCODE_FIRST], &strict_not_equal_operator);
}

}  // namespace
