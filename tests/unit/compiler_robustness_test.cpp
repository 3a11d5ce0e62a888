// Texts made of random pieces of the language either compile or raise a parse error; the
// compiler never reads or writes outside its buffers (run under the sanitizer build).
#include <random>
#include <string>

#include "tests/unit/compiler_fixture.h"

namespace {

using CompilerRobustness = CompilerTest;

// Glues random fragments of the language together and gives the result straight to compile_module,
// accepting a compiled module as well as a parse error. The fragments include unclosed strings,
// comment marks and lone brackets, so scanning can break off at many points. Two counters then
// show that both outcomes really occurred.
constexpr const char* PIECES[] = {
    "x", "y1", "_z", "1", "0x1F", ".5", "2.5e3", "4294967296", "'s'", "\"d\\\"q\"", "`t${x}`", "'open",
    "(", ")", "[", "]", "{", "}", ",", ";", ":", "?", ".", "+", "-", "*", "/", "%", "**", "=", "+=",
    "==", "===", "!=", "<", ">>>", "&&", "||", "!", "~", "++", "--", "&", "|", "^", "\n", " ",
    "/*", "*/", "//", "\\", "if", "else", "while", "do", "for", "of", "in", "var", "let", "const",
    "function", "return", "break", "continue", "try", "catch", "finally", "throw", "switch", "case",
    "default", "new", "typeof", "instanceof", "Array", "Integer", "Error", "select", "eval",
    "parseInt", "sendToFront", "redis_get", "f(", "a.b", "x = ", "function f(a) {", "$",
};

TEST_F(CompilerRobustness, RandomTextsCompileOrRaise)
{
    // The fixed seed makes a failing text come back on the next run with the same standard
    // library.
    std::mt19937 random(20261227);
    std::uniform_int_distribution<size_t> piece(0, std::size(PIECES) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    int compiled = 0;
    int refused = 0;
    for (int round = 0; round < 4000; round++) {
        std::string text;
        // About a third of the pieces get no blank after them and fuse with the next one: "x" and
        // "y1" may become the single name xy1.
        for (int n = length(random); n > 0; n--)
            text += std::string(PIECES[piece(random)]) + (random() % 3 ? " " : "");
        HandleList list = {0, 0, 0, nullptr};
        try {
            compile_module(text.data(), 0, &list);
            compiled++;
        } catch (const ScriptJump& jump) {
            EXPECT_EQ(jump.target, 0) << text;
            EXPECT_EQ(raised_message(jump).rfind("PARSE ERROR ", 0), 0u) << text;
            refused++;
        }
        // Both outcomes pass through here. A raised error leaves the parse halfway, so its state
        // must be cleared before the next text.
        free_handle_list(&list);
        reset_compile_state();
    }
    EXPECT_GT(compiled, 50);
    EXPECT_GT(refused, 100);
}

}  // namespace
