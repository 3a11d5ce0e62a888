// Comment blanking, the string-aware searches and the reserved-word lookup.
#include <string>

#include "engine/compile/reserved_words.h"
#include "engine/compile/source_scanner.h"
#include "tests/unit/compiler_fixture.h"

namespace {

using SourceScanner = CompilerTest;

// Takes its argument by value because blank_comments writes into the text, which a string literal
// would not allow.
std::string blanked(std::string text)
{
    blank_comments(text.data());
    return std::string(text.c_str());  // a cut at a trailing line comment ends the text
}

TEST_F(SourceScanner, BlankCommentsKeepsLiteralsAndLineFeeds)
{
    // A blanked comment keeps its length and its line feeds, so later columns and line numbers
    // still match the source. The carriage return in the fifth row is blanked with the comment. A
    // trailing line comment is cut off instead.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"x = 'a/*b'; /* c */", "x = 'a/*b';        "},
        {"a;/* 1\n2\n3 */b;", "a;    \n \n    b;"},
        {"a = 1; // end", "a = 1; "},
        {"s = 'a//b';", "s = 'a//b';"},
        {"a; // note\r\nb;", "a;         \nb;"},
        // the apostrophe pairs with the next quote; the end is searched after that quote
        {"/* don't */ s = 'x */ z;", "                      z;"},
        {"a = \"q\\\"/*\"; b;", "a = \"q\\\"/*\"; b;"},
        {"s = 'open /* x */", "s = 'open /* x */"},  // a literal left open ends the pass
    };
    for (const Case& c : cases)
        EXPECT_EQ(blanked(c.text), c.expected) << c.text;
}

TEST_F(SourceScanner, UnterminatedBlockCommentRaises1580)
{
    // The second text closes its comment, but the apostrophe in don't finds no partner, so the end
    // is not found. In the third, an opening inside a line comment still starts a block comment.
    for (const char* text : {"a; /* open", "/* don't */ x = 1;", "// note /* here\nx;"}) {
        std::string copy = text;
        ScriptJump jump = expect_jump([&] { blank_comments(copy.data()); });
        EXPECT_EQ(raised_message(jump), "PARSE ERROR 1580 (t.js:1) : コメント不正") << text;
    }
}

TEST_F(SourceScanner, SearchesPassOverLiterals)
{
    // The bracket at index 3 is inside the literal, so the match is the one at index 5.
    const char* call = "a(\")\")";
    EXPECT_EQ(find_unquoted_char(call, ')'), call + 5);
    // Outside a literal a backslash also hides the character after it: index 2 is passed over and
    // index 4 found.
    const char* escaped = "a\\)b)";
    EXPECT_EQ(find_unquoted_char(escaped, ')'), escaped + 4);
    // A quote that is never closed hides the rest of the text, so there is no match.
    EXPECT_EQ(find_unquoted_char("'x)", ')'), nullptr);

    const char* nested = "f(a), b)";
    // The text starts behind an already open bracket. The pair at 1 and 3 cancels out, and index 7
    // closes the outer one.
    EXPECT_EQ(find_closing_bracket(nested, ')', '('), nested + 7);
    const char* quoted = "\"(\" )";
    EXPECT_EQ(find_closing_bracket(quoted, ')', '('), quoted + 4);
    EXPECT_EQ(find_closing_bracket("(a", ')', '('), nullptr);

    // A backslash pair inside a literal escapes nothing after it.
    const char* pair = "\"a\\\\)\")";
    // The two backslashes form a pair, so the quote at index 5 ends the literal, and the bracket
    // at 4 was inside it.
    EXPECT_EQ(find_closing_bracket(pair, ')', '('), pair + 6);
    const char* brace = "'\\\\}' }";
    EXPECT_EQ(find_closing_bracket(brace, '}', '{'), brace + 6);

    const char* text = "x 'a\\'b' y";
    QuoteState inside = is_inside_string(text, text + 6);
    // Offset 6 is the b after an escaped apostrophe, still inside; offset 9 is the y beyond the
    // closing quote.
    EXPECT_TRUE(inside.inside);
    EXPECT_EQ(inside.quote, '\'');
    EXPECT_FALSE(is_inside_string(text, text + 9).inside);
}

// Returns the index of the word or -1. The lookup moves the cursor itself, so consumed is the
// distance it went.
int lookup(const char* text, int* consumed = nullptr)
{
    const char* cursor = text;
    int index = lookup_reserved_word(&cursor);
    if (consumed)
        *consumed = static_cast<int>(cursor - text);
    return index;
}

TEST_F(SourceScanner, ReservedWordsAreWholeLowerCaseWords)
{
    // The indices are fixed positions in the word table. A word counts only when no identifier
    // character follows it, and case matters.
    struct Case {
        const char* text;
        int index;
    } cases[] = {
        {"break;", 0}, {"if(", 1}, {"let x", 2}, {"return 5", 3}, {"record_map(", 4}, {"redis_linsert", 13},
        {"var", 14}, {"while", 15}, {"openDb(", 16}, {"closeDb", 17}, {"const", 18}, {"continue", 19},
        {"do {", 20}, {"decodeURIComponent(", 22}, {"eval(", 23}, {"encodeURIComponent", 26}, {"for(", 27},
        {"function", 28}, {"select(", 29}, {"selectHashToFront(", 33}, {"switch", 35}, {"sql_aggregate", 37},
        {"throw", 38}, {"try{", 39}, {"parseInt", 40}, {"parseFloat", 41}, {"alertToFront", 42},
        {"mongo_find", 43}, {"mongo_find_hash", 62}, {"mongoc_write_command", 67},
        // identifiers
        {"if1 = 2", -1}, {"do_x", -1}, {"do2", -1}, {"return5", -1}, {"Var", -1}, {"If", -1},
        {"Select", -1}, {"sel", -1}, {"record", -1}, {"selectX", -1}, {"variable", -1}, {"format", -1},
        {"x", -1}, {"_if", -1}, {"9", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup(c.text), c.index) << c.text;
    int consumed;
    // select is a reserved word too, but the whole of selectHash is taken: 10 characters, index
    // 30.
    EXPECT_EQ(lookup("selectHash(x)", &consumed), 30);
    EXPECT_EQ(consumed, 10);
    EXPECT_EQ(lookup("whilex", &consumed), -1);
    // On a miss the cursor stays put, so the caller can read the same text as an identifier.
    EXPECT_EQ(consumed, 0);
}

}  // namespace
