// Deep nesting ends in a parse error, never in a stack overflow; ordinary depths compile.
#include <string>

#include "tests/unit/compiler_fixture.h"

namespace {

using CompileNesting = CompilerTest;

std::string nested(int depth, const std::string& open, const std::string& middle, const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; i++)
        text += open;
    text += middle;
    for (int i = 0; i < depth; i++)
        text += close;
    return text;
}

std::string code_of(const std::string& message) { return message.substr(0, 17); }

// Every level rescans the text for its closing bracket, so the cost grows with depth times
// length; the limit bounds both. Two cases run at 100000 levels, the others at 5000.
TEST_F(CompileNesting, DeepNestingRaisesAParseError)
{
    constexpr int DEEP = 100000;
    constexpr int SOME = 5000;
    struct Case {
        std::string source;
        const char* code;
    } cases[] = {
        {"x = " + nested(DEEP, "(", "1", ")") + ";", "PARSE ERROR 1120 "},
        {nested(DEEP, "{", "x;", "}"), "PARSE ERROR 1000 "},
        {"x = " + nested(SOME, "f(", "1", ")") + ";", "PARSE ERROR 1120 "},
        {"x = " + nested(SOME, "[", "1", "]") + ";", "PARSE ERROR 1060 "},
        {"x = " + nested(SOME, "{a:", "1", "}") + ";", "PARSE ERROR 1060 "},
        {"x = " + nested(SOME, "a[", "1", "]") + ";", "PARSE ERROR 1120 "},
        {nested(SOME, "if (a) ", "x;", ""), "PARSE ERROR 1120 "},
        {nested(SOME, "function f() {", "", "}"), "PARSE ERROR 1120 "},
        {nested(SOME, "do ", "x; while (1);", ""), "PARSE ERROR 1000 "},
    };
    for (const Case& c : cases) {
        reset_compile_state();
        EXPECT_EQ(code_of(compile_error(c.source)), c.code) << c.source.substr(0, 40);
    }
}

TEST_F(CompileNesting, OrdinaryDepthsCompile)
{
    EXPECT_EQ(compile("x = " + nested(40, "(", "1", ")") + ";").substr(0, 15), "(123 x (159 (15");
    EXPECT_EQ(compile(nested(40, "{", "x;", "}")).substr(0, 10), "(155 (155 ");
    EXPECT_EQ(compile("x = " + nested(40, "[", "1", "]") + ";").substr(0, 12), "(123 x #[#[#");
    EXPECT_EQ(compile(nested(30, "if (a) { ", "x = f(g([1]));", " }")).substr(0, 15), "(147 a (155 (14");
}

}  // namespace
