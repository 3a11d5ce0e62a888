// The precedence levels and their binding rules, the list limits and the list errors.
#include <string>

#include "tests/unit/compiler_fixture.h"

namespace {

using Precedence = CompilerTest;

// A tree is written as the opcode number followed by its operands, with nested Operations in their
// own parentheses and argument lists in square brackets.
struct TreeCase {
    const char* source;
    const char* tree;
};

// A run of one operator becomes a single Operation, as in (118 a b c), but a change of operator on
// the same level nests to the left: a - b + c adds c to the finished difference. Power, assignment
// and the conditional nest to the right, so 2 ** 3 ** 2 is 2 to the power of 9.
TEST_F(Precedence, LevelsBindInOrder)
{
    TreeCase cases[] = {
        {"a - b + c;", "(118 (119 a b) c)"},
        {"a + b + c;", "(118 a b c)"},
        {"a * b / c * d;", "(120 (121 (120 a b) c) d)"},
        {"a + b * c - d;", "(119 (118 a (120 b c)) d)"},
        {"x = !!y;", "(123 x (107 (107 y)))"},
        {"~x ^ y;", "(134 (135 x) y)"},
        {"a ? b : !c;", "(139 a b (107 c))"},
        {"a ? b : c ? d : e;", "(139 a b (139 c d e))"},
        {"x = a ? b : c;", "(123 x (139 a b c))"},
        {"a.b++;", "(101 (145 a b))"},
        {"++a.b;", "(103 (145 a b))"},
        {"x--;", "(102 x)"},
        {"--x;", "(104 x)"},
        {"x = y++ + 1;", "(123 x (118 (101 y) 1))"},
        {"a = b = c;", "(123 a (123 b c))"},
        {"a += b -= 2;", "(124 a (125 b 2))"},
        {"x *= 2; x /= 2; x %= 2; x &= 1; x |= 1; x ^= 1;",
         "(126 x 2) (127 x 2) (128 x 2) (129 x 1) (130 x 1) (131 x 1)"},
        {"2 ** 3 ** 2;", "(161 2 (161 3 2))"},
        {"a < b == c < d;", "(110 (117 a b) (117 c d))"},
        {"a <= b != c >= d;", "(112 (116 a b) (114 c d))"},
        {"a === b; a !== b; a > b;", "(111 a b) (113 a b) (115 a b)"},
        {"a << 1 >> 2;", "(137 (136 a 1) 2)"},
        {"a >>> 1;", "(138 a 1)"},
        {"a & b & c | d;", "(133 (132 a b c) d)"},
        {"a && b && c || d && e;", "(109 (108 a b c) (108 d e))"},
        {"a % b;", "(122 a b)"},
        {"x instanceof Foo && y;", "(108 (106 x Foo) y)"},
        {"typeof a == 'x';", "(110 (105 a) 'x')"},
        {"f(a)(b);", "(160 (160 f [a]) [b])"},
        {"a[i][j] = 1;", "(123 (144 (144 a i) j) 1)"},
        {"x = a ? b : c ? d : e ? f : g;", "(123 x (139 a b (139 c d (139 e f g))))"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
}

TEST_F(Precedence, AFunctionDefinitionEndsTheList)
{
    // The closing brace of the function ends the argument, so the error quotes only the + 1; left
    // behind it.
    EXPECT_EQ(compile_error("f(function () { return 1; }) + 1;"),
              "PARSE ERROR 1125 (t.js:1) : フォーマット不正 '+ 1;'");
    // By the same rule the second assignment starts a new statement with no semicolon before it.
    EXPECT_EQ(compile("x = function () {} y = 2;"), "(123 x <fn | 1-1 (155)>) (123 y 2)");
}

std::string joined(int n, const char* separator)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += (i ? separator : "") + std::string("v") + std::to_string(i);
    return out;
}

// The text PARSE ERROR and its space fill positions 0 to 11, so the four-digit code starts at 12.
std::string error_code(const std::string& message) { return message.substr(12, 4); }

TEST_F(Precedence, ListLimits)
{
    // An argument list takes limit - 1 = 255 values; a statement 17, which it refuses itself.
    EXPECT_EQ(compile("f(" + joined(255, " ") + ");").substr(0, 14), "(160 f [v0 v1 ");
    // The message quotes the argument text without the call around it, cut to 120 characters.
    EXPECT_EQ(compile_error("f(" + joined(256, " ") + ");"),
              "PARSE ERROR 1123 (t.js:1) : 引数の数不正 '" + joined(256, " ").substr(0, 120) + "'");
    EXPECT_EQ(compile_error("x = 1 2;"), "PARSE ERROR 1000 (t.js:1) : ステートメント不正 'x = 1 2;'");
    // Seventeen values still fit the list, and the statement then refuses them with 1000; the
    // eighteenth breaks the list limit first and gives 1123.
    EXPECT_EQ(error_code(compile_error(joined(17, " ") + ";")), "1000");
    EXPECT_EQ(error_code(compile_error(joined(18, " ") + ";")), "1123");
}

TEST_F(Precedence, ListsBeyondTheOperandByteAreRefused)
{
    EXPECT_EQ(compile("x = " + joined(254, " + ") + ";").substr(0, 15), "(123 x (118 v0 ");
    EXPECT_EQ(error_code(compile_error("x = " + joined(255, " + ") + ";")), "1125");
    // With x, the equals sign, 511 names and 510 operators this comes to 1023 slots, the most that
    // does not raise 1120, so the operand limit is what refuses it.
    EXPECT_EQ(error_code(compile_error("x = " + joined(511, " && ") + ";")), "1125");
    EXPECT_EQ(compile("(" + joined(254, ",") + ");").substr(0, 8), "(159 v0 ");
    EXPECT_EQ(error_code(compile_error("(" + joined(255, ",") + ");")), "1125");
    EXPECT_EQ(compile("Array(" + joined(254, ",") + ");").substr(0, 8), "(189 v0 ");
    EXPECT_EQ(error_code(compile_error("Array(" + joined(255, ",") + ");")), "1020");
    // The arguments of new go into a list of their own, leaving the Operation two operands, so 255
    // pass here while the plain Array call stops at 254.
    EXPECT_EQ(compile("new Array(" + joined(255, ",") + ");").substr(0, 15), "(183 Array [v0 ");
}

// A minus sign before a name is refused, both after an operator and after an equals sign, so
// negation cannot be written that way; a negative number literal such as -1 does compile elsewhere
// in these tests.
TEST_F(Precedence, Errors)
{
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"x = 5 +;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'x = 5 +;'"},
        {"! + a;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 '! + a;'"},
        {"a - -b;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'a - -b;'"},
        {"x = -y;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'x = -y;'"},
        {"a ? b;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'a ? b;'"},
        {"a ? b : c : d;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'a ? b : c : d;'"},
        {"a + b c;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'a + b c;'"},
        {"a = ;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 'a = ;'"},
        {"!a b;", "PARSE ERROR 1000 (t.js:1) : ステートメント不正 '!a b;'"},
        {"++;", "PARSE ERROR 1125 (t.js:1) : フォーマット不正 '++;'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compile_error(c.source), c.message) << c.source;
}

TEST_F(Precedence, MoreThan1023SlotsRaise1120)
{
    // 600 names, 599 plus signs, x and the equals sign make 1201 slots. The run is also too long
    // for one Operation, but the slot limit is reported first, with 1120 instead of 1125.
    std::string many = "x = " + joined(600, "+") + ";";
    EXPECT_EQ(compile_error(many), "PARSE ERROR 1120 (t.js:1) : ステートメントの演算子不正 '" + many.substr(0, 120) + "'");
}

}  // namespace
