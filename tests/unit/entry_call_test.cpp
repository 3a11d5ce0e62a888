// The entry call text: exactly one call, up to the first ';'.
#include <string>

#include "host/entry_call.h"
#include "tests/unit/compiler_fixture.h"

namespace {

class EntryCall : public CompilerTest {
protected:
    std::string compiled(const char* source)
    {
        std::string text = source;
        // Left unset on purpose of the check below: compile_top_call has to write the handle
        // itself, and writes 0 for a blank text.
        ValueHandle call;
        compile_top_call(text.data(), &call);
        return call == 0 ? "none" : dump(call);
    }
    std::string refusal(const char* source)
    {
        std::string text = source;
        ValueHandle call;
        ScriptJump jump = expect_jump([&] { compile_top_call(text.data(), &call); });
        return raised_message(jump);
    }
};

TEST_F(EntryCall, OneCallUpToTheFirstSemicolon)
{
    EXPECT_EQ(compiled("main(1); other()"), compiled("main(1)"));
    // rfind with start 0 can match at the beginning alone, so this tests that the dump starts with
    // a call of main.
    EXPECT_EQ(compiled("main(1)").rfind("(" + std::to_string(OP_CALL) + " main ", 0), 0u);
    EXPECT_EQ(compiled("  \n "), "none");
}

TEST_F(EntryCall, Refusals)
{
    // f(1) + 1 compiles but its root is no call, hence 1725. The long sum has the same shape yet
    // gives 1720, so the token limit is met before the shape is judged.
    const struct {
        const char* text;
        const char* head;
    } cases[] = {
        {"a = f(1)", "EVAL ERROR 1725"},
        {"f(1) + 1", "EVAL ERROR 1725"},
        {"x", "EVAL ERROR 1725"},
        {"function f(){}", "PARSE ERROR 1720"},
        {"f(1) +", "PARSE ERROR 1730"},
        {"f(1)+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", "PARSE ERROR 1720"},  // 35 tokens
    };
    // Compares as many bytes as the expected head has; the place and the text that follow are left
    // out.
    for (auto& c : cases)
        EXPECT_EQ(refusal(c.text).substr(0, strlen(c.head)), c.head) << c.text;
}

}  // namespace
