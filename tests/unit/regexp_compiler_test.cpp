// The pattern compiler: the node lists of accepted patterns, every compile error with its
// code and message, the option letters and the literal form.
#include <string>

#include "engine_fixture.h"
#include "regexp_helpers.h"

#include "engine/values/cell_layouts.h"

namespace {

// Compiles pattern texts and compares the results with tables written in the notation of
// describe_regexp, where a node shows its opcode, units, quantifier and nested content. A refused
// pattern arrives as a ScriptJump caught by expect_jump, and the tests then check its error code
// and the message behind the head. Other tests read the record's fields directly, probe the limits
// on group names and nesting, and run the entry point for literals, which also handles the closing
// slash and the option letters. The table loops attach the pattern to their expectations, since a
// failure would otherwise not tell its row.
class RegexpCompilerTest : public EngineTest {};

// The message of a parse error without its "PARSE ERROR code (module:line) : " head.
std::string parse_message(const ScriptJump& jump)
{
    std::string message = raised_message(jump);
    // The first ") : " ends the position, so the same characters later in the message are kept; 4
    // is the length of that separator. A message without this head is returned whole.
    size_t head = message.find(") : ");
    return head == std::string::npos ? message : message.substr(head + 4);
}

struct ShapeCase {
    const char* pattern;
    uint8_t options;
    // The text describe_regexp must give. Counts are decimal but quantifier and tag are hex:
    // "/28:2-65535" is quantifier 0x28 with 2 to 65535 repeats, and "#10" is tag 0x10.
    const char* shape;
};

TEST_F(RegexpCompilerTest, CompiledShapes)
{
    // A quantifier binds to one unit, so a literal run is cut before its last unit: "abc+" gives
    // the run 'ab' (10) and the unit 'c' (11) with 1-65535. An open upper bound is 65535, while
    // the exact count {2} is stored as 2-0. In a class a shorthand shows as a 0 unit plus a tag
    // bit (\w 1, \d 4, \s 10 hex), and [\w\w] still holds a single 0 unit. A lookahead hangs on
    // the node before it, a lookbehind on the node after it.
    const ShapeCase cases[] = {
        {"ab*c", 0, "11'a' 11'b'/8:0-65535 11'c'"},
        {"abc+", 0, "10'ab' 11'c'/8:1-65535"},
        {"abcd?", 0, "10'abc' 11'd'/2:0-1"},
        {".a*", 0, "30 11'a'/8:0-65535"},
        {"a|b", 0, "11'a' | 11'b'"},
        {"a|", 0, "11'a' | "},
        {"(?:a)*", 0, "61/8:0-65535(11'a')"},
        {"a{2}?", 0, "11'a'/1:2-0"},
        {"a{2,}?", 0, "11'a'/28:2-65535"},
        {"a{2,5}", 0, "11'a'/4:2-5"},
        {"a{2,5}?", 0, "11'a'/24:2-5"},
        {"a*?b+?c??", 0, "11'a'/28:0-65535 11'b'/28:1-65535 11'c'/22:0-1"},
        {"\\*\\+\\.\\/", 0, "10'*+./'"},
        {"[^]", 0, "33"},
        {"[-a]", 0, "20'-a'"},
        {"[\\w\\w]", 0, "20'\\0'#1"},
        {"[\\d]", 0, "20'\\0'#4"},
        {"[^a-c\\s]", 0, "21'abc\\0'#10"},
        {"[\\-]", 0, "20'-'"},
        {"[x-z]", OPTION_IGNORE_CASE, "20'XYZ'"},
        {"xyz", OPTION_IGNORE_CASE, "10'XYZ'"},
        {"\\x61", OPTION_IGNORE_CASE, "11'A'"},
        {"\\u0041\\u{0042}\\cA\\n", 0, "10'AB\\1\\10'"},
        {"(?<year>\\d{4})-(\\d\\d)", 0, "60#1<name>(24/1:4-0) 11'-' 60#2(24 24)"},
        {"(a)\\1", 0, "60#1(11'a') 31#1@0"},
        {"a(?=b)", 0, "11'a'F(11'b')"},
        {"a(?!b)c", 0, "11'a'G(11'b') 11'c'"},
        {"(?<=a)b", 0, "11'b'P(11'a')"},
        {"(?<!a)bc", 0, "10'bc'Q(11'a')"},
        {"a$|b", 0, "11'a' 13 | 11'b'"},
        {"a^", 0, "11'a' 12"},
        {"^a$", 0, "12 11'a' 13"},
        {"\\bx\\B", 0, "28 11'x' 29"},
        {"\\w\\W\\d\\D\\s\\S", 0, "22 23 24 25 26 27"},
        {"a)]}", 0, "10'a)]}'"},
        {"(a|b)c", 0, "60#1(11'a' | 11'b') 11'c'"},
        {"(?xab)", 0, "61(10'ab')"},  // an unknown letter after "(?" gives a plain group
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(describe_regexp(compile_text(c.pattern, c.options)), c.shape) << c.pattern;
}

TEST_F(RegexpCompilerTest, RecordFields)
{
    // The star takes only the b, so the list has two single-unit nodes, each with a 0 unit behind
    // its own unit in the pool.
    ValueHandle r = compile_text("ab*", OPTION_GLOBAL);
    EXPECT_EQ(value_type(r), TYPE_REGEXP);
    uint8_t* record = regexp_record(r);
    EXPECT_EQ(record[0], TYPE_REGEXP);
    EXPECT_EQ(regexp_options(record), OPTION_GLOBAL);
    EXPECT_EQ(regexp_last_index(record), 0);
    // a 0 b 0, then the final 0 unit
    ASSERT_EQ(regexp_pool_length(r), 4);
    const uint8_t* pool = regexp_pool(r);
    EXPECT_EQ(pool_unit(pool, 0), 'a');
    EXPECT_EQ(pool_unit(pool, 1), 0);
    EXPECT_EQ(pool_unit(pool, 2), 'b');
    // Index 4 lies one past the reported length: the closing 0 unit is stored but not counted.
    EXPECT_EQ(pool_unit(pool, 4), 0);
    // A top-level "|" makes the record a list of branches. The compiler adds OPTION_BRANCH_LIST to
    // the caller's bits, the node count becomes the number of branches, and this record's own pool
    // stays empty because each branch is a pattern of its own.
    ValueHandle list = compile_text("a|b", OPTION_IGNORE_CASE);
    EXPECT_EQ(regexp_options(list), OPTION_IGNORE_CASE | OPTION_BRANCH_LIST);
    EXPECT_EQ(regexp_node_count(list), 2);
    EXPECT_EQ(regexp_pool_length(list), 0);
}

struct ErrorCase {
    const char* pattern;
    int code;
    const char* message;
};

TEST_F(RegexpCompilerTest, CompileErrors)
{
    // The code tells apart refusals that share a message: "a**" is 4655 and "(a)*" is 4660 with
    // the same text, and a{0} is 4750 where a{0,3} is 4755. Messages are compared in full, so
    // rewording one in the compiler means changing its rows here.
    const ErrorCase cases[] = {
        {"[]", 4600, "正規表現のフォーマット不正 ([ ])"},
        {"*a", 4605, "正規表現のフォーマット不正 (*)"},
        {"{2}", 4605, "正規表現のフォーマット不正 ({ })"},
        {"a{2}*", 4610, "正規表現のフォーマット不正 (*)"},
        {"(a){2}", 4620, "'RegExp'のフォーマット不正 ({ })"},
        {"\\b{2}", 4620, "'RegExp'のフォーマット不正 ({ })"},
        {"(?<1x>a)", 4625, "RegExp グループ不正"},
        {"(?<a-b>a)", 4625, "RegExp グループ不正"},
        {"(?<abc", 4635, "'RegExp'のフォーマット不正 (、)"},
        {"(a", 4640, "'RegExp'のフォーマット不正 (、)"},
        {"()", 4640, "'RegExp'のフォーマット不正 (、)"},
        {"(a\\)", 4640, "'RegExp'のフォーマット不正 (、)"},
        {"([(])", 4640, "'RegExp'のフォーマット不正 (、)"},
        {"a(?=b)+", 4645, "'RegExp'のフォーマット不正 (?=...)、(?!...)"},
        {"(?=b)a", 4645, "'RegExp'のフォーマット不正 (?=...)、(?!...)"},
        {"(b)(?=a)", 4645, "'RegExp'のフォーマット不正 (?=...)、(?!...)"},  // one pattern field per node
        {"(?<=y)x(?=z)", 4645, "'RegExp'のフォーマット不正 (?=...)、(?!...)"},
        {"(?<=a)(b)", 4650, "'RegExp'のフォーマット不正 (?<=...)。(?<!...)"},
        {"(?<=a)", 4650, "'RegExp'のフォーマット不正 (?<=...)。(?<!...)"},
        {"a**", 4655, "'RegExp'のフォーマット不正 (*)"},
        {"(a)*", 4660, "'RegExp'のフォーマット不正 (*)"},
        {"a+*", 4665, "'RegExp'のフーマット不正 (*+)"},
        {"\\b+", 4670, "'RegExp'のォーマット不正 (+)"},
        {"a?+", 4675, "'RegExp'のォーマット不正 (*)"},
        {"\\B?", 4680, "'RegExp'のォーマット不正 (?)"},
        {"a.^", 4685, "'RegExp'のォーマット不正 ($)"},
        {"a$b", 4687, "'RegExp'のォーマット不正 ($)"},
        {"\\c1", 4690, "正規表現の文字不正"},
        {"\\xg0", 4695, "正規表現の文字不正"},
        {"\\x4", 4695, "正規表現の文字不正"},
        {"\\u004", 4700, "正規表現の文字不正"},
        {"\\u{00041}", 4700, "正規表現の文字不正"},
        {"(a)|\\1", 4705, "正規表現のフォーマット不正 (\\0 ... \\9)"},
        {"((a))\\2", 4705, "正規表現のフォーマット不正 (\\0 ... \\9)"},
        {"a\\", 4710, "正規表現のフォーマット不正"},
        {"\\-", 4715, "正規表現のフォーマット不正"},
        {"\\q", 4715, "正規表現のフォーマット不正"},
        {"[a-]", 4720, "正規表現のフォーマット不正 ([ - ])"},
        {"[c-a]", 4720, "正規表現のフォーマット不正 ([ - ])"},
        {"[\\cz]", 4725, "正規表現の文字不正"},
        {"[\\x1]", 4730, "正規表現の文字不正"},
        {"[\\u12]", 4735, "正規表現の文字不正"},
        {"[a\\", 4740, "正規表現のエスケープ不正"},
        {"[\\^]", 4745, "正規表現のエスケープ不正"},
        {"a{0}", 4750, "正規表現のフォーマット不正 ({ })"},
        {"a{}", 4750, "正規表現のフォーマット不正 ({ })"},
        {"a{99999999999999}", 4750, "正規表現のフォーマット不正 ({ })"},
        {"a{0,3}", 4755, "正規表現のフォーマット不正 ({ })"},
        {"a{0,}", 4755, "正規表現のフォーマット不正 ({ })"},
        {"a{x}", 4760, "正規表現の数字フォーマット不正 { }"},
        {"a{3,2}", 4765, "正規表現のフォーマット不正"},
        {"a{1,99999}", 4765, "正規表現のフォーマット不正"},
        {"a{1,x}", 4770, "正規表現の数字フォーマット不正 { }"},
        {"[abc", 4775, "正規表現のフォーマット不正 ([ ])"},
        {"a{2", 4780, "正規表現のフォーマット不正 ({ })"},
        {"a{2,", 4780, "正規表現のフォーマット不正 ({ })"},
        {"|a", 4785, "正規表現のフォーマット不正 (パターンなし)"},
        {"a||b", 4785, "正規表現のフォーマット不正 (パターンなし)"},
        {"", 4790, "正規表現のフォーマット不正 (パターンなし)"},
    };
    for (const ErrorCase& c : cases) {
        ScriptJump jump = expect_jump([&] { compile_text(c.pattern); });
        ErrorFields fields = error_fields(jump.value);
        // The code is kept as characters with a separate length, so it is compared as text and not
        // as a number.
        EXPECT_EQ(std::string(fields.code, fields.code_length), std::to_string(c.code)) << c.pattern;
        EXPECT_EQ(parse_message(jump), c.message) << c.pattern;
    }
}

TEST_F(RegexpCompilerTest, GroupNameLimitAndNesting)
{
    // 200 characters is the longest name accepted; the extra x below makes 201 and raises 4630.
    std::string name(200, 'n');
    EXPECT_EQ(describe_regexp(compile_text("(?<" + name + ">a)")), "60#1<name>(11'a')");
    ScriptJump jump = expect_jump([&] { compile_text("(?<" + name + "x>a)"); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "4630");
    // Deep nesting ends with an error instead of running out of stack.
    std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
    jump = expect_jump([&] { compile_text(deep); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "4640");
    // Fifty levels must stay accepted, which guards against setting the depth bound too low. The
    // exact bound between 50 and 5000 is left open.
    std::string nested = std::string(50, '(') + "a" + std::string(50, ')');
    EXPECT_EQ(value_type(compile_text(nested)), TYPE_REGEXP);
}

TEST_F(RegexpCompilerTest, OptionLetters)
{
    // Six letters give only five set bits (0x7c is 1111100 in binary), so letters and bits do not
    // pair up one to one.
    EXPECT_EQ(parse_regexp_options("gimsuy"), 0x7c);
    EXPECT_EQ(parse_regexp_options(""), 0);
    ScriptJump jump = expect_jump([] { parse_regexp_options("gx"); });
    // The message quotes the whole option text, not just the letter that was refused.
    EXPECT_EQ(parse_message(jump), "正規表現のオプション不正(gx)");
}

TEST_F(RegexpCompilerTest, Literals)
{
    ValueHandle r;
    // The text begins behind the opening slash. The escaped slash at index 2 belongs to the
    // pattern, the one at 4 closes it, the letters fill 5 to 10, and the returned pointer stands
    // on the ';' at 11.
    const char* text = "a\\/b/gimsuy;";
    const char* after = regexp_compile_literal(text, &r);
    EXPECT_EQ(after, text + 11);
    EXPECT_EQ(regexp_options(r), 0x7c);
    EXPECT_EQ(describe_regexp(r), "10'A/B'");  // folded under i
    after = regexp_compile_literal("é+/ x", &r);
    EXPECT_EQ(*after, ' ');
    // é takes two bytes in the UTF-8 text but is one unit, 233, in the pool.
    EXPECT_EQ(describe_regexp(r), "11'\\233'/8:1-65535");
    // An escaped slash does not close the literal, so "a\/" is unterminated (4805). A slash inside
    // a class does close it: "[/]/" leaves the pattern "[" and gives 4775, the code of an unclosed
    // class.
    const ErrorCase cases[] = {
        {"a/x", 4795, "正規表現のオプション不正(x)"},
        {"a/gI", 4795, "正規表現のオプション不正(gI)"},
        {"a", 4805, "正規表現のフォーマット不正 (/)"},
        {"a\\/", 4805, "正規表現のフォーマット不正 (/)"},
        {"[/]/", 4775, "正規表現のフォーマット不正 ([ ])"},
    };
    for (const ErrorCase& c : cases) {
        ScriptJump jump = expect_jump([&] { regexp_compile_literal(c.pattern, &r); });
        EXPECT_EQ(std::string(error_fields(jump.value).code, 4), std::to_string(c.code)) << c.pattern;
        EXPECT_EQ(parse_message(jump), c.message) << c.pattern;
    }
}

}  // namespace
