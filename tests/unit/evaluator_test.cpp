// The inside of the evaluator: the handler table built from the opcode list, the method
// column search, literals built anew, templates at their limits, and the scope state
// a caught jump leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "engine/compile/tokenizer.h"
#include "engine/run/builtin_method_table.h"
#include "engine/run/completion.h"
#include "engine/run/evaluator.h"
#include "engine/run/scopes.h"
#include "engine/run/value_place.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "engine/values/statement_list.h"
#include "engine/values/value_text.h"
#include "tests/unit/compiler_fixture.h"

namespace {

class EvaluatorTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        reset_locals();
        pending_signal = 0;
        entry_call_running = 1;  // raised errors go to the innermost catch point
    }
    void TearDown() override
    {
        for (ValueHandle h : kept)
            release_value(h);
        reset_locals();
        entry_call_running = 0;
        CompilerTest::TearDown();
    }
    // Compiles the module text and evaluates its statements; returns the last value.
    ValueHandle run(const std::string& source)
    {
        std::string text = source;
        StatementList<> statements(KEEP_STATEMENTS);  // kept releases them
        compile_module(text.data(), 0, &statements.list);
        ValueHandle last = VALUE_UNDEFINED;
        for (int32_t i = 0; i < statements.list.count; i++) {
            kept.push_back(statements.list.items[i]);
            last = evaluate(statements.list.items[i]);
        }
        return last;
    }
    std::string text_of(ValueHandle v)
    {
        TextBuilder buffer;
        int32_t length;
        char* text = value_to_text(v, &length, buffer);
        return std::string(text, static_cast<size_t>(length));
    }
    std::string raised_code(const std::string& source)
    {
        ScriptJump jump = expect_jump([&] { run(source); });
        if (jump.value == 0 || value_type(jump.value) != TYPE_ERROR)
            return "(no error value)";
        ErrorFields fields = error_fields(jump.value);
        return std::string(fields.code, static_cast<size_t>(fields.code_length));
    }
    std::vector<ValueHandle> kept;
};

ValueHandle raise_of(int opcode)
{
    uint8_t cell[16] = {};
    set_operation_opcode(cell, static_cast<uint8_t>(opcode));
    ScriptJump jump = expect_jump([&] { OPCODE_HANDLERS[opcode - OPCODE_FIRST](cell); });
    return jump.value;
}

std::string code_of(ValueHandle error)
{
    ErrorFields fields = error_fields(error);
    return std::string(fields.code, static_cast<size_t>(fields.code_length));
}

TEST_F(EngineTest, EveryOpcodeSlotHoldsAHandler)
{
    for (int i = 0; i < OPCODE_TABLE_SIZE; i++)
        EXPECT_NE(OPCODE_HANDLERS[i], nullptr) << "opcode " << i + OPCODE_FIRST;
    entry_call_running = 1;
    EXPECT_EQ(code_of(raise_of(OP_RESERVED_195)), "1860");   // no construct: refused in both tables
    EXPECT_EQ(code_of(raise_of(OP_RESERVED_228)), "1860");
    EXPECT_EQ(code_of(raise_of(OP_HASH)), "2015");   // Hash is no converter
    EXPECT_EQ(OPCODE_HANDLERS[OP_NO_OPERATION - OPCODE_FIRST], OPCODE_HANDLERS[OP_COLON - OPCODE_FIRST]);
    EXPECT_EQ(OPCODE_HANDLERS[OP_EXCEPTION - OPCODE_FIRST], OPCODE_HANDLERS[OP_ERROR - OPCODE_FIRST]);
    entry_call_running = 0;
}

// An Operation whose opcode byte lies outside the list is refused when evaluated, with the
// error of a bad expression, at its own position (as after any Operation's entry).
TEST_F(EngineTest, OpcodeBytesOutsideTheListAreRefused)
{
    entry_call_running = 1;
    ValueHandle operands[2] = {make_integer(1), make_integer(2)};
    const uint32_t position = 0x00070003;
    ValueHandle op = make_operation(OP_ADD, 2, operands, position);
    for (int byte : {0, OPCODE_FIRST - 1, OPCODE_LAST + 1, 255}) {
        set_operation_opcode(cell_ptr(op), static_cast<uint8_t>(byte));
        running_position = 0;
        ScriptJump jump = expect_jump([&] { evaluate(op); });
        EXPECT_EQ(code_of(jump.value), "2015") << byte;
        EXPECT_EQ(running_position, position) << byte;
    }
    set_operation_opcode(cell_ptr(op), OP_ADD);
    ValueHandle sum = evaluate(op);
    EXPECT_EQ(integer_value(sum), 3);
    free_if_unreferenced(sum);
    release_value(op);
    entry_call_running = 0;
}

// Twelve-byte columns; a name is found as a substring of the whole text.
constexpr char TEST_NAMES[] =
    "push        "   // 0
    "pop         "   // 1
    "concat      "   // 2
    "keys        "   // 3
    "indexOf     ";  // 4
constexpr uint8_t TEST_COUNTS[] = {'1', 0, '0', 2, '1'};
constexpr uint8_t TEST_MAXIMA[] = {'N', '0', 'Z', '2', '2'};
constexpr BuiltinMethodTable TEST_TABLE = {TEST_NAMES, 12, TEST_COUNTS, TEST_MAXIMA, nullptr, 5,
                                           ERR_UNKNOWN_ARRAY_METHOD, ERR_ARRAY_METHOD_ARGUMENT_COUNT,
                                           ERR_ARRAY_METHOD_TOO_MANY_ARGUMENTS};

TEST(MethodColumns, SubstringSelectsTheColumnItStartsIn)
{
    struct Case {
        const char* name;
        int32_t column;
    } cases[] = {
        {"push", 0}, {"pop", 1}, {"at", 2}, {"e", 3}, {"Of", 4}, {"sh ", 0}, {"p", 0},
        {"shift", -1}, {"Push", -1}, {"indexOf ", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_method_column(TEST_TABLE, c.name), c.column) << c.name;
    constexpr char FULL[] = "toStringclear   ";  // a name that fills its column runs on
    constexpr uint8_t counts[] = {0, 0};
    BuiltinMethodTable hash = {FULL, 8, counts, nullptr, nullptr, 2, ERR_BAD_HASH_METHOD,
                               ERR_HASH_METHOD_ARGUMENT_COUNT, ERR_HASH_METHOD_TOO_MANY_ARGUMENTS};
    EXPECT_EQ(find_method_column(hash, "Stringclear"), 0);
    EXPECT_EQ(find_method_column(hash, "clear"), 1);
}

// A name's column is remembered per table: asked again, in any order and with another table
// holding the same names in other columns, each table still gives its own answer.
constexpr char OTHER_NAMES[] =
    "indexOf     "   // 0
    "keys        "   // 1
    "push        "   // 2
    "pushAndPopTogetherAtOnce";  // 3: a name too long to be remembered
constexpr uint8_t OTHER_COUNTS[] = {0, 0, 0, 0};
constexpr BuiltinMethodTable OTHER_TABLE = {OTHER_NAMES, 12, OTHER_COUNTS, nullptr, nullptr, 4,
                                            ERR_UNKNOWN_ARRAY_METHOD, ERR_ARRAY_METHOD_ARGUMENT_COUNT,
                                            ERR_ARRAY_METHOD_TOO_MANY_ARGUMENTS};

TEST(MethodColumns, RememberedAnswersStayPerTable)
{
    struct Case {
        const char* name;
        int32_t test_column;
        int32_t other_column;
    } cases[] = {
        {"push", 0, 2}, {"keys", 3, 1}, {"p", 0, 2}, {"pop", 1, -1}, {"indexOf", 4, 0},
        {"pushAndPopTogetherAtOnce", -1, 3}, {"", 0, 0}, {"ush", 0, 2}, {"shift", -1, -1},
    };
    for (int round = 0; round < 3; round++) {
        for (const Case& c : cases) {
            EXPECT_EQ(find_method_column(TEST_TABLE, c.name), c.test_column) << c.name << " round " << round;
            EXPECT_EQ(find_method_column(OTHER_TABLE, c.name), c.other_column) << c.name << " round " << round;
        }
    }
}

TEST_F(EngineTest, MethodCountsAreCheckedInOrder)
{
    entry_call_running = 1;
    EXPECT_EQ(check_method_call(TEST_TABLE, "push", 1), 0);
    EXPECT_EQ(check_method_call(TEST_TABLE, "keys", 2), 3);
    EXPECT_EQ(check_method_call(TEST_TABLE, "indexOf", 2), 4);
    struct Case {
        const char* name;
        int32_t argc;
        const char* code;
    } cases[] = {
        {"push", 0, "2575"},     // below the minimum
        {"pop", 1, "2575"},      // not the exact count
        {"keys", 3, "2575"},     // the exact count comes first
        {"indexOf", 3, "2580"},  // above the maximum
        {"shift", 0, "2570"},
    };
    for (const Case& c : cases) {
        ScriptJump jump = expect_jump([&] { check_method_call(TEST_TABLE, c.name, c.argc); });
        EXPECT_EQ(code_of(jump.value), c.code) << c.name << " " << c.argc;
    }
    entry_call_running = 0;
}

// Every evaluation of a literal is a new container, nested literals included; the constant
// elements inside are the code's own cells, shared.
TEST_F(EvaluatorTest, LiteralsAreNewEachEvaluation)
{
    std::string source = "function f() { return [1, 'two', [3], {k: 4}]; } function g(x) { return [x]; }";
    run(source);
    ValueHandle a = run("f();");
    ValueHandle b = run("f();");
    EXPECT_NE(a, b) << "each evaluation is a new Array";
    EXPECT_EQ(ref_count(a), 0) << "a temporary";
    auto element = [](ValueHandle array, int32_t i) {
        return load_u32(storage_ptr(load_u32(cell_ptr(array) + 4)) + 4 * i);
    };
    EXPECT_EQ(element(a, 0), element(b, 0)) << "a constant number is shared";
    EXPECT_EQ(element(a, 1), element(b, 1)) << "a constant String is shared";
    EXPECT_NE(element(a, 2), element(b, 2)) << "a nested Array is new";
    EXPECT_NE(element(a, 3), element(b, 3)) << "a nested Object is new";
    EXPECT_EQ(text_of(b), "[1,\"two\",[3],{'k':4}]");
    ValueHandle c = run("g(1);");
    ValueHandle d = run("g(1);");
    EXPECT_NE(c, d) << "a literal holding a name is built anew";
    EXPECT_EQ(text_of(d), "[1]");
    int32_t shared_count = ref_count(element(a, 1));
    free_if_unreferenced(a);
    EXPECT_EQ(ref_count(element(b, 1)), shared_count - 1) << "freeing one copy leaves the code's String";
    free_if_unreferenced(b);
    free_if_unreferenced(c);
    free_if_unreferenced(d);
    EXPECT_EQ(evaluate(VALUE_NULL), VALUE_NULL);
}

TEST_F(EvaluatorTest, ReadingAnUnknownNameMakesAGlobal)
{
    EXPECT_EQ(find_global(intern_text("fresh", 5)), -1);
    EXPECT_EQ(run("fresh;"), VALUE_UNDEFINED);
    EXPECT_GE(find_global(intern_text("fresh", 5)), 0);
}

TEST_F(EvaluatorTest, TemplateInnerTextLimits)
{
    std::string inner(510, ' ');  // 511 bytes with the 1
    ValueHandle ok = run("`<${" + inner + "1}>`;");
    EXPECT_EQ(text_of(ok), "<1>");
    free_if_unreferenced(ok);
    EXPECT_EQ(raised_code("`<${" + std::string(511, ' ') + "1}>`;"), "2005");
    EXPECT_EQ(raised_code("`a${1`;"), "2010");
    EXPECT_EQ(raised_code("`a${1\\}`;"), "2010");
}

// A ${...} text that fails to compile leaves the compile state as the run had it: the
// module, line counter and line start that the inner text borrowed are put back while the
// raise unwinds.
TEST_F(EvaluatorTest, TemplatePartCompileErrorPutsCompileStateBack)
{
    std::string text = "`a${1 +* 2}b`;";
    StatementList<> statements(KEEP_STATEMENTS);  // kept releases them
    compile_module(text.data(), 0, &statements.list);
    ASSERT_EQ(statements.list.count, 1);
    kept.push_back(statements.list.items[0]);
    const char* elsewhere = "elsewhere";
    loading_module = 3;
    parse_line = 41;
    line_start = elsewhere;
    compile_mark = 0;
    ScriptJump jump = expect_jump([&] { evaluate(kept.back()); });
    EXPECT_EQ(code_of(jump.value), "1125");
    EXPECT_EQ(loading_module, 3);
    EXPECT_EQ(parse_line, 41);
    EXPECT_EQ(line_start, elsewhere);
    EXPECT_EQ(compile_mark, 0);
}

TEST_F(EvaluatorTest, CaughtJumpPutsTheScopeBack)
{
    run("function deep(n) { let a = n; { let b = a; if (n > 3) undefinedFunction(); return deep(n + 1); } }"
        "function probe() { try { deep(0); } catch (e) { } return 1; }");
    int32_t top = locals.top;
    ValueHandle r = run("probe();");
    EXPECT_EQ(text_of(r), "1");
    EXPECT_EQ(locals.top, top);
    EXPECT_EQ(block_depth, 0);
    EXPECT_EQ(frame_base, 0);
    EXPECT_EQ(call_depth, 0);
    EXPECT_EQ(control_stack.depth, 1);
    EXPECT_EQ(exception_pending, 0);
    EXPECT_EQ(pending_signal, 0u);
}

}  // namespace

namespace {

// Cells in use: made minus freed. Run twice, a workload that leaks nothing leaves the count
// where the first run left it.
int64_t cells_in_use()
{
    int64_t made = 0;
    for (int32_t b = 0; b <= cell_blocks.current; b++)
        made += b == cell_blocks.current ? cell_blocks.next_slot : 256;
    return made - cell_blocks.free_count;
}

TEST_F(EvaluatorTest, RunsLeaveNoCellsBehind)
{
    run("function make(n) { var local = [n, 'v' + n, {k: n}]; return local; }"
        "function thrower(n) { var e = 'e' + n; throw e; }"
        "function work() {"
        "  var total = 0;"
        "  for (let i = 0; i < 20; i++) {"
        "    let item = make(i);"
        "    try { thrower(i); } catch (e) { total += e.length; }"
        "    try { undefinedFunction(); } catch (e) { total += 1; }"
        "    for (var x of item) { if (x === 3) break; }"
        "    var o = {}; o.a = `t${i}`; o.a += 'x'; o.b = item; o.b = o.b;"
        "    var list = [1, 2]; list[2] = i; list[7] = i; list[7]++;"
        "    switch (i % 3) { case 0: total += 1; break; default: continue; }"
        "  }"
        "  return total;"
        "}");
    run("work();");  // compiles the call once; kept holds it
    ValueHandle call = kept.back();
    enter_run_phase();
    ValueHandle total = evaluate(call);
    EXPECT_EQ(text_of(total), "77");  // 50 of the thrown texts, 20 raises, 7 cases
    free_if_unreferenced(total);
    int64_t after_first = cells_in_use();
    for (int k = 0; k < 3; k++)
        free_if_unreferenced(evaluate(call));
    EXPECT_EQ(cells_in_use(), after_first);
}

}  // namespace

namespace {

TEST_F(EngineTest, StoreThroughPlaceKinds)
{
    entry_call_running = 1;
    uint8_t field[4] = {};
    ValuePlace last_index = {};
    last_index.kind = VALUE_PTR_LAST_INDEX;
    last_index.base = field;
    store_into_place(last_index, add_ref(make_integer(42)));
    EXPECT_EQ(load_i32(field), 42);
    store_into_place(last_index, add_ref(make_string("7", 1)));  // not an Integer: unchanged
    EXPECT_EQ(load_i32(field), 42);
    ValuePlace none = {};
    store_into_place(none, VALUE_TRUE);  // stores nothing
    ValuePlace odd = {};
    odd.kind = 7;
    ScriptJump jump = expect_jump([&] { store_into_place(odd, VALUE_TRUE); });
    EXPECT_EQ(code_of(jump.value), "2000");
    entry_call_running = 0;
}

}  // namespace
