// Statement lists, blocks and the control statements: their Operations, operand orders,
// positions and errors.
#include <string>

#include "engine/values/buffer_sizes.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/tokenizer.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "tests/unit/compiler_fixture.h"

namespace {

using Statements = CompilerTest;

// The tree is the printed form of the compiled code. A parenthesis holds an opcode number and its
// operands, braces hold an operand list and square brackets call arguments; a and b are plain
// names.
struct TreeCase {
    const char* source;
    const char* tree;
};

TEST_F(Statements, ControlStatementsBuildTheseOperations)
{
    // In a for, the braces hold the start expressions, the condition and the step expressions in
    // one row, and the pair after them counts starts and steps. "2:2" over five entries leaves the
    // third as the condition. A var with two names counts as one start. In for-of and for-in, kind
    // 1 is const, kind 2 is var, and let shares kind 0 with no declaration. A try without catch
    // keeps a 0 in that place, so finally remains the third operand.
    TreeCase cases[] = {
        {"{ a; b; }", "(155 a b)"},
        {"{}", "(155)"},
        {"if (x) a; else b;", "(147 x a b)"},
        {"if (x) a; elsewhere();", "(147 x a) (160 elsewhere [])"},
        {"if (x) { a; } else if (y) b;", "(147 x (155 a) (147 y b))"},
        {"if (x)", "(147 x undefined)"},
        {"while (i < 3) i++;", "(148 (117 i 3) (101 i))"},
        {"do { i++; } while (i < 3);", "(149 (155 (101 i)) (117 i 3))"},
        {"do i++; while (i)", "(149 (101 i) i)"},
        {"for (i = 0; i < 3) f(i);", "(150 {(123 i 0) (117 i 3)} 1:0 (160 f [i]))"},
        {"for (i = 0, j = 1; i < j; i++, j--) {}",
         "(150 {(123 i 0) (123 j 1) (117 i j) (101 i) (102 j)} 2:2 (155))"},
        {"for (var i = 0, j = 1; i < j; i++) {}", "(150 {(141 (123 i 0) (123 j 1)) (117 i j) (101 i)} 1:1 (155))"},
        {"for (; i < 3; i++) x;", "(150 {(117 i 3) (101 i)} 0:1 x)"},
        {"for (x of list) f(x);", "(151 x list (160 f [x]) kind0)"},
        {"for (let x of list) {}", "(151 x list (155) kind0)"},
        {"for (const x in obj) {}", "(152 x obj (155) kind1)"},
        {"for (var x of list) {}", "(151 x list (155) kind2)"},
        {"for (variable in obj) {}", "(152 variable obj (155) kind0)"},
        {"try { a; } catch (e) { b; }", "(153 (155 a) {e (155 b)})"},
        {"try { a; } catch (e) { b; } finally { c; }", "(153 (155 a) {e (155 b)} (155 c))"},
        {"try {} finally {}", "(153 (155) 0 (155))"},
        {"throw e;", "(154 e)"},
        {"while (1) { break; continue; }", "(148 1 (155 (156) (157)))"},
        {"return;", "(158)"},
        {"return a + 1;", "(158 (118 a 1))"},
        {";;x;;", "x"},
        {"x = 1", "(123 x 1)"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
}

TEST_F(Statements, OperationsCarryModulePositionAndStopMark)
{
    loading_module = 0;
    // Three lines with different indents, so that a wrong line or column shows up.
    std::string text = "a = 1;\n  if (x)\n\tb;";
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 5, &list);
    ASSERT_EQ(list.count, 2);
    const uint8_t* assign = cell_ptr(list.items[0]);
    // The word holds the column in its upper 16 bits and the line in its lower 16. Columns count
    // from 0 on the first line.
    EXPECT_EQ(operation_position_word(assign), (2u << 16) | 1u);  // the '=' token: column 2, line 1
    EXPECT_EQ(operation_module(assign), 5);
    const uint8_t* branch = cell_ptr(list.items[1]);
    // The line feed itself is column 0, so after two spaces the if stands at column 3.
    EXPECT_EQ(operation_position_word(branch), (3u << 16) | 2u);  // column counts from the LF
    // The list owns the single reference, which free_handle_list gives back.
    EXPECT_EQ(ref_count(list.items[0]), 1);
    free_handle_list(&list);
}

TEST_F(Statements, BlocksOf255OrMoreStatementsKeepTheirCount)
{
    auto block_of = [](int n) {
        std::string text = "{";
        for (int i = 0; i < n; i++)
            text += " s;";
        return text + " }";
    };
    // One size on each side of the limit of the one-byte count.
    for (int n : {254, 300}) {
        std::string text = block_of(n);
        HandleList list = {0, 0, 0, nullptr};
        compile_module(text.data(), 0, &list);
        const uint8_t* block = cell_ptr(list.items[0]);
        EXPECT_EQ(block[3], OP_BLOCK);
        // Byte 2 holds the number of statements up to 254. From 255 on it stays at 255 and the
        // real number moves to the separate count, which is otherwise 0. Code that reads byte 2
        // alone would see 255 statements in the block of 300.
        EXPECT_EQ(block[2], n < 255 ? n : 255);
        EXPECT_EQ(operation_statement_count(block), n < 255 ? 0 : n);
        free_handle_list(&list);
    }
}

TEST_F(Statements, ModuleListGrowsPast2048Statements)
{
    std::string text;
    // The names repeat from v0 to v6, so the last one, number 4999, is v1 (4999 = 7 * 714 + 1).
    for (int i = 0; i < 5000; i++)
        text += "v" + std::to_string(i % 7) + ";";
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 0, &list);
    EXPECT_EQ(list.count, 5000);
    const int32_t step = buffer_size(2048, 4);  // the list's growth step
    // The capacity is the count rounded up to whole steps. A step of 2048, for example, would give
    // 3 * 2048 = 6144.
    EXPECT_EQ(list.capacity, (5000 + step - 1) / step * step);
    // The last statement is still readable after the list has grown.
    EXPECT_EQ(dump(list.items[4999]), "v1");
    free_handle_list(&list);
}

TEST_F(Statements, EvalTextEndingInAFunctionSendsTheDiagnostic)
{
    console_mode = 1;
    testing::internal::CaptureStdout();
    std::string text = "x = 1; function g() {}";
    HandleList list = {0, 0, 0, nullptr};
    // compile_statement_list is called directly here, without compile_module, so the test sets the
    // global line start itself.
    line_start = text.data();
    compile_statement_list(text.data(), &list, true, true);
    std::string printed = testing::internal::GetCapturedStdout();
    // Switched back before the expectations, so the global is restored whatever they find.
    console_mode = 0;
    EXPECT_EQ(printed, "評価する式が不正 'x = 1; function g() {}'\n");
    // The diagnostic is only printed: nothing is raised, and both statements are in the list.
    EXPECT_EQ(list.count, 2);
    free_handle_list(&list);
}

TEST_F(Statements, Errors)
{
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"x = 1 2;", "PARSE ERROR 1000 (t.js:1) : ステートメント不正 'x = 1 2;'"},
        {"x = 1\ny = 2;", "PARSE ERROR 1000 (t.js:2) : ステートメント不正 'x = 1'"},  // no automatic ';'
        {"if x) a;", "PARSE ERROR 1075 (t.js:1) : ステートメント不正 'if x) a;"},
        {"if (a, b) c;", "PARSE ERROR 1075 (t.js:1) : ステートメント不正 'if (a, b) c;"},
        {"if (a", "PARSE ERROR 1075 (t.js:1) : ステートメント不正 'if (a"},
        {"while () a;", "PARSE ERROR 1080 (t.js:1) : ステートメント不正 'while  () a;"},
        {"do a; b;", "PARSE ERROR 1085 (t.js:1) : ステートメント不正 'do  b;"},
        {"do a; while x;", "PARSE ERROR 1085 (t.js:1) : ステートメント不正 'do ... while  x;"},
        {"for (;;) {}", "PARSE ERROR 1090 (t.js:1) : ステートメント不正 'for  (;;'"},
        {"for (i = 0; a, b; i++) {}", "PARSE ERROR 1090 (t.js:1) : ステートメント不正 'for  (i = 0; a, b; i++'"},
        {"for x of y {}", "PARSE ERROR 1090 (t.js:1) : ステートメント不正 'for  x of y {}'"},
        {"for (x on y) {}", "PARSE ERROR 1090 (t.js:1) : ステートメント不正 'for  (x on y'"},
        {"for (x of a, b) {}", "PARSE ERROR 1090 (t.js:1) : ステートメント不正 'for  (x of a, b'"},
        // the split ignores quotes: the ';' inside the literal cuts it open
        {"for (s = 'a;b'; s; ) {}", "PARSE ERROR 1010 (t.js:1) : JSON文字列不正"},
        {"for (5 of a) {}", "PARSE ERROR 1090 (t.js:1) : ステートメント不正 'for  (5 of a'"},
        {"try {}", "PARSE ERROR 1095 (t.js:1) : ステートメント不正 in 'try ...  '"},
        {"try a;", "PARSE ERROR 1095 (t.js:1) : ステートメント不正 in 'try  a;'"},
        {"try {} catch (e, f) {}", "PARSE ERROR 1095 (t.js:1) : ステートメント不正 in 'try ... catch  (e, f) {}'"},
        {"try {} catch e {}", "PARSE ERROR 1095 (t.js:1) : ステートメント不正 in 'try ... catch  e {}'"},
        {"try {} catch (e) f;", "PARSE ERROR 1095 (t.js:1) : ステートメント不正 in 'try ... catch  (e) f;'"},
        {"try {} finally f;", "PARSE ERROR 1095 (t.js:1) : ステートメント不正 in 'try ... finally  f;'"},
        {"try {} catch (e;", "PARSE ERROR 1130 (t.js:1) : ステートメント不正 (')'なし) (e;"},
        {"try {} catch (e; f) {}", "PARSE ERROR 1135 (t.js:1) : ステートメント不正 (' f') in (e; f"},
        {"throw;", "PARSE ERROR 1100 (t.js:1) : ステートメント不正 'throw;'"},
        {"throw a b;", "PARSE ERROR 1100 (t.js:1) : ステートメント不正 'throw a b;'"},
        {"break", "PARSE ERROR 1105 (t.js:1) : ステートメント不正 'break'"},
        {"continue x;", "PARSE ERROR 1110 (t.js:1) : ステートメント不正 'continue x;'"},
        {"return a, b;", "PARSE ERROR 1115 (t.js:1) : ステートメント不正 'return a, b;'"},
        {"{ a;\n b;", "PARSE ERROR 1145 (t.js:1) : ステートメント不正 '{  a;'"},
    };
    // The text stays cut at the closing bracket once a raise abandons the compilation, so
    // the snippets of a malformed for end there.
    for (const auto& c : cases)
        EXPECT_EQ(compile_error(c.source), c.message) << c.source;
}

TEST_F(Statements, AModuleOfMixedStatements)
{
    // One module that mixes comments, a default parameter, a template string, literals and nested
    // control statements.
    const char* source = R"(// totals of the rows
var total = 0;
function add_row(row, factor = 1) {
    /* a row is
       an array */
    let sum = 0;
    for (const v of row) { sum += v * factor; }
    if (sum > 10 && !row.skip) total = total + sum; else return -1;
    return `sum ${sum}`;
}
try { add_row([1, 2, 3], 2); } catch (e) { console.log(e.message); }
x = { name: 'a', list: [1, 2.5, "q"] };
while (i < 3) { i++; if (i == 2) continue; }
)";
    // A function becomes an assignment of a function value to its name. The 3-10 in it are its
    // first and last source lines, which come out right only if the comments before and inside it
    // keep their line feeds. The return of -1 holds a plain number and no negation.
    EXPECT_EQ(compile(source),
              "(141 (123 total 0)) "
              "(123 add_row <fn row (123 factor 1)| 3-10 (155 (142 (123 sum 0)) "
              "(151 v row (155 (124 sum (120 v factor))) kind1) "
              "(147 (108 (115 sum 10) (107 (145 row skip))) (123 total (118 total sum)) (158 -1)) "
              "(158 `sum ${sum}`))>) "
              "(153 (155 (160 add_row [#[1 2 3] 2])) {e (155 (160 (145 console log) [(145 e message)]))}) "
              "(123 x #{name:'a' list:#[1 2.5f 'q']}) "
              "(148 (117 i 3) (155 (101 i) (147 (110 i 2) (157))))");
    // var and function register global names while compiling; the plain assignment to x does not,
    // nor does the local sum.
    EXPECT_EQ(global_names(), (std::vector<std::string>{"total", "add_row"}));
}

TEST_F(Statements, CompiledCodeHoldsOneReferencePerNode)
{
    // The text touches many constructs, because each compiles through its own path and could keep
    // or drop a reference of its own.
    std::string text =
        "var a = [1, {k: 'v'}], b;\n"
        "function f(p = 2) { return p + 1; }\n"
        "for (i = 0; i < n; i++) { g(i, 'x'); }\n"
        "for (x of list.items) while (x > 1.5) x--;\n"
        "do { new Foo(1); } while (Integer(y));\n"
        "try { throw Error('e'); } catch (e) { s = e ? 1 : 2; } finally { t = (1, 2); }\n"
        "switch (v) { case 'a': h(); break; default: r[0] = 3; }\n"
        "if (!a) select(db, 'q'); else parseInt('7');\n";
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 0, &list);
    std::vector<std::pair<std::string, int>> counts;
    // Collects a label and a count for the nodes below each statement, so a failure names the
    // node.
    for (int32_t i = 0; i < list.count; i++)
        collect_reference_counts(list.items[i], &counts);
    // Guards the loop below, which would pass without checking anything if the walk had found no
    // nodes.
    EXPECT_GT(counts.size(), 50u);
    for (const auto& [node, count] : counts)
        EXPECT_EQ(count, 1) << node;
    // Freed after the counts are read, since the labels were taken from living nodes.
    free_handle_list(&list);
}

TEST_F(Statements, ErrorLineIsTheLineBeingRead)
{
    EXPECT_EQ(compile_error("a;\n/* x\n */ b;\nif (c)\n  d e;"), "PARSE ERROR 1000 (t.js:5) : ステートメント不正 'd e;'");
}

}  // namespace
