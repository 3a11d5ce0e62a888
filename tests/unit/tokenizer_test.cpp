// Tokens and literals: what each kind of token compiles to, and the tokenizer's errors.
#include <string>

#include "engine/values/cell_layouts.h"
#include "tests/unit/compiler_fixture.h"

namespace {

using Tokenizer = CompilerTest;

// One row of a table test: script source and the text expected from compile() for it. Rows are
// compared whole, so the dump's notation matters. An operation prints as its number followed by
// its operands in parentheses, array and object literals start with #, and a floating-point number
// ends in f.
struct TreeCase {
    const char* source;
    const char* tree;
};

// Grouping shows in the nesting: a.b.c(x)[i] puts both member operations (145) innermost, then the
// call (160), then the index (144). Several rows fix spellings that must give one tree, such as
// new Foo and new Foo(), or arguments separated by a space instead of a comma.
TEST_F(Tokenizer, TokensCompileToTheseTrees)
{
    // Integer, Float, Array, Error, Exception and RegExp each compile to an operation number of
    // their own, while Number, Date, Hash and String stay plain names called through 160. A sign
    // before a number goes into the literal, so a - -5 has the operand -5 and no extra operation.
    TreeCase cases[] = {
        {"f (x);", "(160 f [x])"},
        {"f();", "(160 f [])"},
        {"(a, b);", "(159 a b)"},
        {"();", "(159)"},
        {"f(1 2);", "(160 f [1 2])"},
        {"a - -5;", "(119 a -5)"},
        {"x = +7;", "(123 x 7)"},
        {"x = .5;", "(123 x 0.5f)"},
        {"a.b.c(x)[i];", "(144 (160 (145 (145 a b) c) [x]) i)"},
        {"obj.select;", "(145 obj select)"},
        {"a . b;", "(145 a b)"},
        {"Integer(x);", "(186 x)"},
        {"Float(1);", "(187 1)"},
        {"Array;", "(189)"},
        {"Array(1, 2, 3);", "(189 1 2 3)"},
        {"Error('e', 2);", "(188 'e' 2)"},
        {"Exception('e');", "(184 'e')"},
        {"RegExp('a+');", "(182 'a+')"},
        {"Number;", "Number"},
        {"Number(s);", "(160 Number [s])"},
        {"Date(1);", "(160 Date [1])"},
        {"Hash(1, 2, 3);", "(160 Hash [1 2 3])"},
        {"String(1);", "(160 String [1])"},
        {"new Foo;", "(183 Foo [])"},
        {"new Foo();", "(183 Foo [])"},
        {"new Foo(1, a).b;", "(145 (183 Foo [1 a]) b)"},
        {"new Hash(1, 2, 3);", "(183 Hash [1 2 3])"},
        {"new Date(2020, 1);", "(183 Date [2020 1])"},
        {"x instanceof Array;", "(106 x Array)"},
        {"typeof x;", "(105 x)"},
        {"typeof !x;", "(105 (107 x))"},
        {"undefined; true; false; null; NaN;", "undefined true false null NaN"},
        {"x = select(db, 'q');", "(123 x (162 db 'q'))"},
        {"x = function () { return 1; };", "(123 x <fn | 1-1 (155 (158 1))>)"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
}

// Quoted texts have their escapes resolved. Backtick texts keep \t and ${x} as written and lose
// only the backslash before a backtick.
TEST_F(Tokenizer, StringLiterals)
{
    // In the second row \0 gives the digit 0 and not a NUL, since the expected text ends in a
    // backslash and a 0. A CR LF pair inside a literal becomes a single LF.
    TreeCase cases[] = {
        {"'a\\tb';", "'a\tb'"},
        {"\"a\\nb\\r\\\"\\\\\\0\";", "'a\nb\r\"\\0'"},
        {"`a\\tb`;", "`a\\tb`"},
        {"`a\\`b${x}`;", "`a`b${x}`"},
        {"'a\r\nb';", "'a\nb'"},
        {"'it\\'s';", "'it's'"},
        {"'x\"y`z';", "'x\"y`z'"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
    // Names stop at 200 characters, but a literal has no such limit: 5000 characters must come
    // through uncut.
    std::string long_text(5000, 'q');
    EXPECT_EQ(compile("'" + long_text + "';"), "'" + long_text + "'");
}

TEST_F(Tokenizer, LineFeedsInLiteralsCountLines)
{
    EXPECT_EQ(compile_error("s = 'a\nb\\\nc';\nx = 1 2;"), "PARSE ERROR 1000 (t.js:4) : ステートメント不正 'x = 1 2;'");
}

// Whole numbers below 2^32 become 32-bit integers and wrap: 4294967295 is -1. From 2^32 on they
// become floating point. A fraction or an exponent also makes a floating-point number, even for a
// whole value such as 5e3.
TEST_F(Tokenizer, NumberLiterals)
{
    // The minus sign applies after wrapping: 4294967295 is already -1, so -4294967295 gives 1, and
    // -2147483648 stays itself. Hexadecimal follows the same limits. The rows around 2^52 check
    // that large whole numbers keep their last digit.
    TreeCase cases[] = {
        {"2147483647;", "2147483647"},
        {"2147483648;", "-2147483648"},
        {"4294967295;", "-1"},
        {"0xFFFFFFFF;", "-1"},
        {"0x80000000;", "-2147483648"},
        {"4294967296;", "4294967296f"},
        {"4503599627370496;", "4503599627370496f"},        // 2^52
        {"4503599627370501;", "4503599627370501f"},        // 2^52 + 5
        {"0x10000000000000;", "4503599627370496f"},
        {"x = -4294967296;", "(123 x -4294967296f)"},
        {"x = -2147483648;", "(123 x -2147483648)"},
        {"x = -4294967295;", "(123 x 1)"},
        {"1.5;", "1.5f"},
        {"5e3;", "5000f"},
        {"0x1F;", "31"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
}

TEST_F(Tokenizer, ArrayAndObjectLiterals)
{
    // A comma after the last array element adds no element. A repeated key is not merged at this
    // stage: {a: 1, a: ...} keeps both members in source order.
    TreeCase cases[] = {
        {"x = [1, 2, ];", "(123 x #[1 2])"},
        {"x = [];", "(123 x #[])"},
        {"x = [a + 1, [b]];", "(123 x #[(118 a 1) #[b]])"},
        {"x = [function () {}, 2];", "(123 x #[<fn | 1-1 (155)> 2])"},
        {"x = {a: 1, 'b c': 2};", "(123 x #{a:1 b c:2})"},
        {"x = {a: 1, a: {b: [2]}};", "(123 x #{a:1 a:#{b:#[2]}})"},
        {"x = {};", "(123 x #{})"},
        {"f({k: v});", "(160 f [#{k:v}])"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
}

// Reads the compiled cells directly, because the tree text shows neither reference counts nor
// capacities. An extra reference on a literal or its element would keep it from being freed.
TEST_F(Tokenizer, LiteralCellsHoldOneReferencePerElement)
{
    // The first element is an assignment, so it is an operation with a cell of its own whose
    // references can be counted.
    std::string text = "x = [y = 'a', 2];";
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 0, &list);
    const uint8_t* assign = cell_ptr(list.items[0]);
    // The statement is the assignment to x, whose second operand is the array literal.
    ValueHandle array = operation_second(assign);
    const uint8_t* cell = cell_ptr(array);
    EXPECT_EQ(ref_count(array), 1);
    EXPECT_EQ(array_count(cell), 2);   // count
    EXPECT_EQ(array_capacity(cell), 12); // capacity count + 10
    ValueHandle first = load_u32(storage_ptr(array_items(cell)));
    EXPECT_EQ(ref_count(first), 1);
    // Must come after the last check: array and first were read out of the list's cells without
    // taking references of their own.
    free_handle_list(&list);
}

// One refused source and its complete message. The error number, the line and the quoted piece of
// source all have to match, so a change in where the compiler stops shows up here too.
struct ErrorCase {
    const char* source;
    const char* message;
};

// A member is a name: anything else after the '.' is refused before a member operator could
// read a number, a text or a call as a name id.
TEST_F(Tokenizer, MembersMustBeNames)
{
    // The quoted piece normally starts at the dot. For Integer, Array and Error it starts at the
    // word after it, because these words are operations and not names.
    ErrorCase cases[] = {
        {"a.1();", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.1();)"},
        {"x = re.1;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.1;)"},
        {"o.5 = 1;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.5 = 1;)"},
        {"o.(2) = 3;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.(2) = 3;)"},
        {"x = a.\"s\";", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.\"s\";)"},
        {"x = a.[1];", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.[1];)"},
        {"x = a. 'b';", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(. 'b';)"},
        {"x = a.;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(.;)"},
        {"a.Integer;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(Integer;)"},
        {"o.Array = 1;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(Array = 1;)"},
        {"x = o.Error('e');", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(Error('e');)"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(compile_error(c.source), c.message) << c.source;
    // White space and line feeds may follow the dot. Number is accepted as a member because it
    // compiles as an ordinary name.
    EXPECT_EQ(compile("a.\n  b.c;"), "(145 (145 a b) c)");
    EXPECT_EQ(compile("a.Number;"), "(145 a Number)");
}

TEST_F(Tokenizer, Errors)
{
    // The two lengths on either side of the limit: 200 characters compile, 201 raise 1005.
    std::string long_name(201, 'n');
    std::string ok_name(200, 'n');
    EXPECT_EQ(compile(ok_name + ";"), ok_name);
    EXPECT_EQ(compile_error(long_name + ";"), "PARSE ERROR 1005 (t.js:1) : 関数・変数名の長さ不正");
    // Similar mistakes have different numbers depending on where they are noticed: a call that
    // never closes is 1130, but a semicolon inside a closed call is 1135. Likewise [1, 2; is 1070
    // and [1; 2] is 1055. One unterminated text ends in a backslash, where there is no next
    // character to escape. Bad regular expressions are refused while compiling, not when they run.
    ErrorCase cases[] = {
        {"$x = 1;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正($x = 1;)"},
        {"x = a[1, 2];", "PARSE ERROR 1015 (t.js:1) : ステートメント不正([1, 2];)"},
        {"x = a[];", "PARSE ERROR 1015 (t.js:1) : ステートメント不正([];)"},
        {"Integer.parse(x);", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(Integer.parse(x);)"},
        {"x = new Foo.b;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(new Foo.b;)"},
        {"x = new 5;", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(new 5;)"},
        {"x instanceof (Array);", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(instanceof (Array);)"},
        {"x = a };", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(};)"},
        {"x = /a+/q;", "PARSE ERROR 4795 (t.js:1) : 正規表現のオプション不正(q)"},
        {"x = /(a/;", "PARSE ERROR 4640 (t.js:1) : 'RegExp'のフォーマット不正 (、)"},
        {"Error;", "PARSE ERROR 1020 (t.js:1) : 引数の個数不正 'Error;'"},
        {"Integer(1, 2);", "PARSE ERROR 1020 (t.js:1) : 引数の個数不正 'Integer(1, 2);'"},
        {"x = new Error;", "PARSE ERROR 1020 (t.js:1) : 引数の個数不正 'new Error;'"},
        {"x = new Date(1,2,3,4,5,6,7,8);", "PARSE ERROR 1020 (t.js:1) : 引数の個数不正 'new Date(1,2,3,4,5,6,7,8);'"},
        {"s = 'abc;", "PARSE ERROR 1010 (t.js:1) : JSON文字列不正"},
        {"s = 'abc\\", "PARSE ERROR 1010 (t.js:1) : JSON文字列不正"},
        {"f(a;", "PARSE ERROR 1130 (t.js:1) : ステートメント不正 (')'なし) (a;"},
        {"f(a; b);", "PARSE ERROR 1135 (t.js:1) : ステートメント不正 (' b') in (a; b"},
        {"x = [1,,2];", "PARSE ERROR 1070 (t.js:1) : JSON文字列フォーマット不正 '1,,2'"},
        {"x = [,1];", "PARSE ERROR 1070 (t.js:1) : JSON文字列フォーマット不正 ',1'"},
        {"x = [1, 2;", "PARSE ERROR 1070 (t.js:1) : JSON文字列フォーマット不正 '1, 2;'"},
        {"x = [1; 2];", "PARSE ERROR 1055 (t.js:1) : JSON文字列不正 ';'"},
        {"x = [1 +];", "PARSE ERROR 1065 (t.js:1) : JSON文字列フォーマット不正 '1 +'"},
        {"x = {1: 2};", "PARSE ERROR 1140 (t.js:1) : 文字列のフォーマット不正 '1: 2'"},
        {"x = {a 2};", "PARSE ERROR 1140 (t.js:1) : 文字列のフォーマット不正 'a 2'"},
        {"x = {a: };", "PARSE ERROR 1140 (t.js:1) : 文字列のフォーマット不正 'a: '"},
        {"x = {typeof: 1};", "PARSE ERROR 1140 (t.js:1) : 文字列のフォーマット不正 'typeof: 1'"},
        {"x = {Array: 1};", "PARSE ERROR 1140 (t.js:1) : 文字列のフォーマット不正 'Array: 1'"},
        {"x = {new: 1};", "PARSE ERROR 1015 (t.js:1) : ステートメント不正(new: 1)"},
        {"x = {a: 1;", "PARSE ERROR 1142 (t.js:1) : JSON文字列のフォーマット不正 'a: 1;'"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(compile_error(c.source), c.message) << c.source;
}

}  // namespace
