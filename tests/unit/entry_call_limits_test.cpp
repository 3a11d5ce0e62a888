// A request's entry call: a module function called with literals and bare names only.
#include <string>

#include "host/entry_call.h"
#include "host/entry_call_limits.h"
#include "tests/unit/compiler_fixture.h"

namespace {

// Gives the check one callee of each kind: main is declared at top level, helper is assigned a
// function, count holds a number, and inner is declared inside an if block. The tests accept calls
// of the first two and refuse count(1) and inner().
constexpr char MODULE[] = "var count = 3;\n"
                          "function main(a, b, c) { return 0; }\n"
                          "helper = function (x) { return x; };\n"
                          "if (count) { function inner() {} }\n";

class EntryCallLimits : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        module_ = MODULE;
        // top_ receives the module's statements, and verdict() hands them to the check as the
        // place to look for callable functions. The base SetUp has to run before this compile.
        compile_module(module_.data(), 0, &top_);
    }
    void TearDown() override
    {
        free_handle_list(&top_);
        CompilerTest::TearDown();
    }
    // "ok", or the head of the message raised by compiling or checking the text.
    std::string verdict(const char* source)
    {
        // compile_top_call takes a writable buffer, so each literal is copied first.
        std::string text = source;
        try {
            ValueHandle call = 0;
            compile_top_call(text.data(), &call);
            check_request_entry_call(call, top_, text.c_str());
        } catch (const ScriptJump& jump) {
            std::string message = raised_message(jump);
            // Cuts the message before its place, so "EVAL ERROR 1730 (..." becomes "EVAL ERROR
            // 1730". A message without " (" comes back whole, since find then gives npos.
            return message.substr(0, message.find(" ("));
        }
        return "ok";
    }
    std::string module_;
    HandleList top_ = {0, 0, 0, nullptr};
};

TEST_F(EntryCallLimits, LiteralsAndBareNamesAreAccepted)
{
    // A name needs no declaration to be an argument: who is not in MODULE. A sign directly before
    // a number counts as part of the literal, and the nested call after ';' is not looked at.
    for (const char* text : {"main()", "main(1, -2, +3.5)", "main('a', \"b\", `c`)", "main(true, false, null)",
                             "main(undefined, count, who)", "main([1, [2, {k: 'v', n: [null]}]], {})",
                             "helper(1)", "main(1); anything(else())", "main(-1e3, 0x10)"})
        EXPECT_EQ(verdict(text), "ok") << text;
}

TEST_F(EntryCallLimits, CodeInTheCallIsRefused)
{
    // Some rows fail by their arguments, others by their callee. Even (1) is refused though its
    // value is a literal, and a template is refused once it holds ${}, while plain `c` passes
    // above.
    const char* cases[] = {
        "main(openDb('sqlite', 'lib.so', 'x.db'))",
        "main(execute(openDb('sqlite', 'lib.so', 'x.db'), 'delete from t'))",
        "main(main(1))",
        "main(1 + 1)",
        "main(x = 1)",
        "main(count++)",
        "main(!count)",
        "main(typeof count)",
        "main(count.length)",
        "main(count[0])",
        "main((1))",
        "main(`${count}`)",
        "main(`a${1}b`)",
        "main([1, main()])",
        "main({k: eval('1')})",
        "main(/x/)",
        "main(new Date())",
        "main(Integer(1))",
        "main(1)(2)",
        "main.call(1)",
        "count(1)",
        "inner()",
        "nosuch(1)",
        "Number(1)",
        "String('a')",
        "Date(0)",
        "console.log(1)",
        "show(execute(openDb('sqlite', 'lib.so', 'x.db'), 'delete from t'))",
    };
    for (const char* text : cases)
        EXPECT_EQ(verdict(text), "EVAL ERROR 1730") << text;
}

TEST_F(EntryCallLimits, RefusalsOfTheCompilerKeepTheirCodes)
{
    EXPECT_EQ(verdict("a = main(1)"), "EVAL ERROR 1725");
    // At the top this call gets the compiler's 1725; as an argument of main, in the test above, it
    // gets 1730.
    EXPECT_EQ(verdict("openDb('sqlite', 'lib.so', 'x.db')"), "EVAL ERROR 1725");
    EXPECT_EQ(verdict("function f(){}"), "PARSE ERROR 1720");
    // PARSE 1730 and EVAL 1730 are different refusals with one number, which is why verdict()
    // keeps the words before the code.
    EXPECT_EQ(verdict("main(1) +"), "PARSE ERROR 1730");
}

}  // namespace
