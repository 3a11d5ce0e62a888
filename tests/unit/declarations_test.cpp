// var, let, const and function: the Operations and function cells they build, the names
// they register as globals or hoisted locals, and their errors.
#include <string>
#include <vector>

#include "engine/values/cell_layouts.h"
#include "tests/unit/compiler_fixture.h"

namespace {

using Declarations = CompilerTest;
using Names = std::vector<std::string>;

TEST_F(Declarations, VarRegistersGlobalsAtTopLevel)
{
    // In the text form an Operation is its code followed by its operands. Only b has an
    // initializer, so only b is wrapped in an assignment (123) inside the var (141).
    EXPECT_EQ(compile("var a, b = 2, c;"), "(141 a (123 b 2) c)");
    EXPECT_EQ(global_names(), (Names{"a", "b", "c"}));
    EXPECT_EQ(compile("var a; var d;"), "(141 a) (141 d)");
    // Globals accumulate over the compiles of one test: the second var a reuses its entry and d is
    // appended.
    EXPECT_EQ(global_names(), (Names{"a", "b", "c", "d"}));
    EXPECT_EQ(globals.slots[0].value, VALUE_UNDEFINED);
}

TEST_F(Declarations, FunctionsHoistTheirLocals)
{
    // A function prints as its parameters, a bar, its hoisted locals, its first and last line,
    // then its body. The parameters a and b are not repeated among the locals, and t stays out of
    // the globals checked below.
    EXPECT_EQ(compile("function f(a, b = 2) {\n  var t;\n  t = a;\n}"),
              "(123 f <fn a (123 b 2)|t 1-4 (155 (141 t) (123 t a))>)");
    EXPECT_EQ(global_names(), (Names{"f"}));
    EXPECT_EQ(compile("var g = function () { var t; };"), "(141 (123 g <fn |t 1-1 (155 (141 t))>))");
    EXPECT_EQ(global_names(), (Names{"f", "g"}));
    // A nested function registers its name among the outer function's locals; its own locals
    // are dropped with its body. A var of a parameter's name adds a local too.
    EXPECT_EQ(compile("function outer(p) { var p; function inner() { var q; } var r; }"),
              "(123 outer <fn p|p inner r 1-1 (155 (141 p) (123 inner <fn |q 1-1 (155 (141 q))>) (141 r))>)");
    EXPECT_EQ(global_names(), (Names{"f", "g", "outer"}));
    // A var in a for head is hoisted like any other, so k is a local of h.
    EXPECT_EQ(compile("function h() { for (var k of list) {} }"),
              "(123 h <fn |k 1-1 (155 (151 k list (155) kind2))>)");
}

TEST_F(Declarations, FunctionCellLayout)
{
    std::string text = "x = 0;\nfunction f(a) {\n var t, u;\n}";
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 3, &list);
    const uint8_t* assign = cell_ptr(list.items[1]);
    // A function declaration compiles to an assignment of the function cell to its name, which
    // makes the cell the second operand.
    ValueHandle function = operation_second(assign);
    const uint8_t* cell = cell_ptr(function);
    EXPECT_EQ(cell[0] & 15, TYPE_FUNCTION);
    EXPECT_EQ(function_module(cell), 3);
    EXPECT_EQ(function_parameter_count(cell), 1);
    EXPECT_EQ(function_local_count(cell), 2);
    EXPECT_EQ(function_first_line(cell), 2);
    EXPECT_EQ(function_last_line(cell), 4);
    // The assignment is the function's one holder, and the function is the one holder of its body.
    EXPECT_EQ(ref_count(function), 1);
    EXPECT_EQ(ref_count(function_body(cell)), 1);
    // The low 16 bits of the position word are the line.
    EXPECT_EQ(operation_position_word(assign) & 0xFFFF, 2u);
    free_handle_list(&list);
}

TEST_F(Declarations, LetAndConstAreCheckedPerBlock)
{
    EXPECT_EQ(compile("{ let x; { let x; } }"), "(155 (142 x) (155 (142 x)))");
    EXPECT_EQ(compile("{ const k = 1, m = 2; }"), "(155 (143 (123 k 1) (123 m 2)))");
    // Outside a block a repeated let is accepted, while Errors shows that a let after a var of the
    // same name is refused even there.
    EXPECT_EQ(compile("let w; let w;"), "(142 w) (142 w)");
    EXPECT_EQ(compile("{ let y; } { let y; }"), "(155 (142 y)) (155 (142 y))");
}

TEST_F(Declarations, Errors)
{
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"var x.y = 1;", "PARSE ERROR 1025 (t.js:1) : フォーマット不正 'var x.y = 1;'"},
        {"var;", "PARSE ERROR 1025 (t.js:1) : フォーマット不正 'var;'"},
        {"var 5;", "PARSE ERROR 1025 (t.js:1) : フォーマット不正 'var 5;'"},
        {"let;", "PARSE ERROR 1030 (t.js:1) : フォーマット不正 'let' in 'let;'"},
        {"const a + 1;", "PARSE ERROR 1030 (t.js:1) : フォーマット不正 'const' in 'const a + 1;'"},
        {"{ let x = 1; let x = 2; }", "PARSE ERROR 1035 (t.js:1) : 'let'内で変数名の重複 'let x = 2; '"},
        {"{ let a = 1, a = 2; }", "PARSE ERROR 1035 (t.js:1) : 'let'内で変数名の重複 'let a = 1, a = 2; '"},
        {"{ let c; const c = 1; }", "PARSE ERROR 1035 (t.js:1) : 'const'内で変数名の重複 'const c = 1; '"},
        {"var v; let v;", "PARSE ERROR 1035 (t.js:1) : 'let'内で変数名の重複 'let v;'"},
        {"function count() {}", "PARSE ERROR 1040 (t.js:1) : 関数名不正 'function count() {}'"},
        {"function length() {}", "PARSE ERROR 1040 (t.js:1) : 関数名不正 'function length() {}'"},
        {"function f(a.b) {}", "PARSE ERROR 1050 (t.js:1) : フォーマット不正 'function f(a.b'"},
        {"function f(a) return a;", "PARSE ERROR 1050 (t.js:1) : フォーマット不正 'function f(a) return a;'"},
        {"function f {}", "PARSE ERROR 1050 (t.js:1) : フォーマット不正 'function f {}'"},
        {"function f(a", "PARSE ERROR 1050 (t.js:1) : フォーマット不正 'function f(a'"},
        {"function f(a; b) {}", "PARSE ERROR 1050 (t.js:1) : フォーマット不正 'function f(a; b'"},
    };
    for (const auto& c : cases) {
        // Names registered by one case would otherwise still be there for the next, where a let
        // can clash with an earlier var.
        reset_globals();
        EXPECT_EQ(compile_error(c.source), c.message) << c.source;
        // A refused source leaves its compile unfinished, so the state is cleared before the next
        // case.
        reset_compile_state();
    }
}

// Gives a comma-separated list numbered from 0: "a" and 3 make "a0, a1, a2".
std::string names_list(const char* prefix, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += (i ? ", " : "") + std::string(prefix) + std::to_string(i);
    return out;
}

TEST_F(Declarations, CountsBeyondOneByteAreRefused)
{
    // One var statement takes 254 names; 255 are refused.
    EXPECT_EQ(compile("var " + names_list("a", 254) + ";").substr(0, 12), "(141 a0 a1 a");
    // The message quotes the long source, so only its start is compared: 28 ASCII characters and
    // the three bytes of the first Japanese one.
    EXPECT_EQ(compile_error("var " + names_list("b", 255) + ";").substr(0, 31), "PARSE ERROR 1025 (t.js:1) : \xE3\x83\x95");
    // The names are split over two statements to stay under the limit of a single var: 200 + 55 =
    // 255 locals still fit one byte, and the 256 of the next function do not.
    std::string locals = "function many() { var " + names_list("c", 200) + "; var " + names_list("d", 55) + "; }";
    EXPECT_EQ(compile(locals).substr(0, 14), "(123 many <fn ");
    locals = "function more() { var " + names_list("e", 200) + "; var " + names_list("f", 56) + "; }";
    EXPECT_EQ(compile_error(locals).substr(0, 31), "PARSE ERROR 1050 (t.js:1) : \xE3\x83\x95");
}

}  // namespace
