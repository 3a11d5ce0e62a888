// The Date constructor's argument count limit, which compiled scripts cannot reach (the
// compiler refuses more than seven arguments), and the cell a constructed Date holds.
#include <string>

#include "builtins/date_value.h"
#include "engine/run/evaluator.h"
#include "engine/values/opcodes.h"
#include "tests/unit/engine_fixture.h"

namespace {

using DateConstruct = EngineTest;

// Builds the operation cell directly, with 2024 as the first operand and 1 for the rest, so n = 7
// gives 2024, 1, 1, 1, 1, 1, 1. n may be at most 8, the size of the operand array.
ValueHandle date_operation(int32_t n)
{
    ValueHandle operands[8];
    for (int32_t i = 0; i < n; i++)
        operands[i] = make_integer(i == 0 ? 2024 : 1);
    return make_operation(OP_DATE, n, operands, 0);
}

TEST_F(DateConstruct, MoreThanSevenArgumentsRaise5525)
{
    ValueHandle op = date_operation(8);
    ScriptJump jump = expect_jump([&] { date_construct(cell_ptr(op)); });
    ErrorFields fields = error_fields(jump.value);
    EXPECT_EQ(std::string(fields.code, fields.code_length), "5525");
    // The fixture clears the module table and zeroes the running module and position, hence the
    // (null):0:0.
    EXPECT_EQ(raised_message(jump), "EVAL ERROR 5525 ((null):0:0) : Dateで日付・時刻の文字列・値不正");
}

TEST_F(DateConstruct, SevenComponentsFillTheCell)
{
    ValueHandle date = date_construct(cell_ptr(date_operation(7)));
    ASSERT_EQ(value_type(date), TYPE_DATE);
    // Nothing holds the new Date yet, so its count is still 0.
    EXPECT_EQ(ref_count(date), 0);
    DateValue fields = read_date_value(cell_ptr(date));
    EXPECT_EQ(fields.year, 2024);
    EXPECT_EQ(fields.month, 1);
    EXPECT_EQ(fields.day, 1);
    EXPECT_EQ(fields.hour, 1);
    EXPECT_EQ(fields.milliseconds, 1);
    // Milliseconds have a field of their own, so only the first six components go into the
    // seconds.
    EXPECT_EQ(static_cast<int64_t>(fields.seconds), local_seconds_of(2024, 1, 1, 1, 1, 1));
}

}  // namespace
