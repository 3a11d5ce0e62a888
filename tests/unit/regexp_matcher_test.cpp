// The matcher: leftmost match positions of patterns in subjects, the capture positions it
// records, and its bound on nesting.
#include <string>

#include "builtins/regexp/regexp_matcher.h"
#include "engine/values/cell_layouts.h"
#include "engine_fixture.h"
#include "regexp_helpers.h"

namespace {

// Runs compiled patterns over subjects and checks the matched range, the captures and the number
// of steps taken. search() does the work a caller owes the matcher: it converts the subject to
// units with a 0 on both sides, folds it when the pattern has option i, and turns a negative
// result into {-1, -1}. The matcher stores captures in the compiled record itself, so a record
// shows its latest search, and the step count is read right after the search it belongs to. The
// last two tests drive the matcher into its errors, one with a very long node list and one with a
// damaged record.
class RegexpMatcherTest : public EngineTest {};

struct Found {
    int32_t start;
    int32_t end;
    // The defaulted comparison and the stream operator below are what EXPECT_EQ needs to compare
    // two ranges and print them on failure.
    bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Found& f) { return out << "[" << f.start << ", " << f.end << ")"; }

// Searches as the callers do: the subject folded under option i, 0 units around it.
Found search(ValueHandle regexp, const std::string& subject, int32_t start = 0)
{
    std::vector<uint16_t> units = to_units(subject);
    uint8_t options = regexp_options(regexp);
    // The compiler stores the letters of an i pattern in upper case, so the subject needs the same
    // folding or "abc" would never meet "xABc". One unit replaces one unit, which keeps the
    // positions valid for the original subject.
    if (options & OPTION_IGNORE_CASE)
        for (uint16_t& u : units)
            if (u >= 'a' && u <= 'z')
                u = static_cast<uint16_t>(u - 32);
    int32_t s = -1;
    // The pointer skips the leading 0 unit and the length leaves out both, so the units just
    // before and just after the subject exist and are 0. The start is an offset into the whole
    // subject, not a new beginning: "^b" under M from 2 in "a\nb" still has the line break before
    // it.
    int32_t e = regexp_search(units.data() + 1, static_cast<int32_t>(units.size()) - 2, start, regexp, &s, options);
    return e < 0 ? Found{-1, -1} : Found{s, e};
}

struct MatchCase {
    const char* pattern;
    uint8_t options;
    const char* subject;
    int32_t start;
    Found found;
};

TEST_F(RegexpMatcherTest, MatchPositions)
{
    constexpr uint8_t M = OPTION_MULTILINE, Y = OPTION_STICKY, I = OPTION_IGNORE_CASE, S = OPTION_DOT_ALL;
    // The leftmost position wins over branch order: "b|a" in "ab" finds the a at 0. At one
    // position the first fitting branch wins, so "a|ab" stops at {0, 1}. A greedy repeat gives
    // units back and a lazy one grows as needed: "a{2,3}b" in "aaaab" fails from 0, where an a
    // follows even three a's, and then takes {1, 5}. Sticky patterns are tried at the start offset
    // only. \s covers space, tab, \n and \r, but not \f or \v.
    const MatchCase cases[] = {
        {"a", 0, "", 0, {-1, -1}},
        {"a*", 0, "bbb", 0, {0, 0}},
        {"x?", 0, "bbb", 0, {0, 0}},
        {"^b", M, "a\nb", 0, {2, 3}},
        {"^b", M, "a\nb", 2, {2, 3}},
        {"^b", 0, "a\nb", 0, {-1, -1}},
        {"a$", M, "a\nb", 0, {0, 1}},
        {"a$", 0, "a\nb", 0, {-1, -1}},
        {"^b", M | Y, "a\nb", 2, {2, 3}},
        {"a+?", 0, "aaa", 0, {0, 1}},
        {"a+?b", 0, "aaab", 0, {0, 4}},
        {"a+", 0, "aaa", 0, {0, 3}},
        {"a?b", 0, "aaab", 0, {2, 4}},
        {"a*b", 0, "xaab", 0, {1, 4}},
        {"(?<=\\$)\\d+", 0, "cost $42", 0, {6, 8}},
        {"(?<=\\$)\\d+", 0, "cost $42", 7, {-1, -1}},
        {"(?<!\\$)\\d+", 0, "$42", 0, {2, 3}},
        {"a(?<=a)b", 0, "ab", 0, {0, 2}},
        {"(a)\\1", 0, "xaa", 0, {1, 3}},
        {"(a?)b\\1", 0, "bb", 0, {-1, -1}},
        {"a|ab", 0, "ab", 0, {0, 1}},
        {"b|a", 0, "ab", 0, {0, 1}},
        {"b", Y, "ab", 0, {-1, -1}},
        {"b", Y, "ab", 1, {1, 2}},
        {"(?:a*)*", 0, "aac", 0, {0, 2}},
        {"(a+)ab", 0, "aaab", 0, {-1, -1}},
        {"a+(?=b)", 0, "aab", 0, {1, 2}},
        {"a(?!b)", 0, "abac", 0, {2, 3}},
        {"abc", 0, "xxabcx", 0, {2, 5}},
        {"abc", I, "xABc", 0, {1, 4}},
        {"[a-c]+", 0, "zzbcaz", 0, {2, 5}},
        {"[^a-c]+", 0, "abzzc", 0, {2, 4}},
        {"[\\d_]+", 0, "x1_2y", 0, {1, 4}},
        {"\\w+", 0, "  ab_9 ", 0, {2, 6}},
        {"\\s\\S", 0, "ab c", 0, {2, 4}},
        {"\\s", 0, "ab\rc", 0, {2, 3}},
        {"[\\s]", 0, "a\rb", 0, {1, 2}},
        {"\\s+", 0, "x\t\n\r y", 0, {1, 5}},
        {"\\S", 0, "\r\r\tb", 0, {3, 4}},
        {"[^\\s]", 0, "\rb", 0, {1, 2}},
        {"\\s", 0, "a\fb\vc", 0, {-1, -1}},
        {"\\D\\W", 0, "12a-", 0, {2, 4}},
        {"\\bfoo\\b", 0, "afoo foo", 0, {5, 8}},
        {"\\Boo", 0, "oo foo", 0, {4, 6}},
        {"a.c", 0, "a\nc abc", 0, {4, 7}},
        {"a.c", S, "a\nc", 0, {0, 3}},
        {"a[^]c", 0, "a\nc", 0, {0, 3}},
        {"a{2}", 0, "abaab", 0, {2, 4}},
        {"a{2,3}b", 0, "aaaab", 0, {1, 5}},
        {"a{2,3}?", 0, "aaaa", 0, {0, 2}},
        {"x\\d{2,}y", 0, "x1y x123y", 0, {4, 9}},
        {"(ab)c", 0, "ababc", 0, {2, 5}},
        {"(?:ab)+c", 0, "xababc", 0, {1, 6}},
        {"(?:ab){2}", 0, "abxabab", 0, {3, 7}},
        {"x(?:ab)*c", 0, "xababc", 0, {0, 6}},
        {"(a|b)c", 0, "xbac", 0, {2, 4}},
        {"(\\d+)-\\1", 0, "12-13 12-12", 0, {6, 11}},
        {"^$", 0, "", 0, {-1, -1}},
        {"b$", 0, "abab", 0, {3, 4}},
        {"\\u3042+", 0, "xああ", 0, {1, 3}},
        {"(?:ab)+?c", 0, "ababc", 0, {0, 5}},
        {"\\d{2,3}?x", 0, "1234x", 0, {1, 5}},
        {"a{2,}", 0, "aaaa", 0, {0, 4}},
        {"(?<!a)b", 0, "abcb", 0, {3, 4}},
    };
    for (const MatchCase& c : cases) {
        // A raise would leave the loop and hide the remaining rows, so it is turned into a failure
        // of its own row.
        try {
            EXPECT_EQ(search(compile_text(c.pattern, c.options), c.subject, c.start), c.found)
                << c.pattern << " in " << c.subject << " from " << c.start;
        } catch (const ScriptJump& jump) {
            ADD_FAILURE() << c.pattern << ": " << raised_message(jump);
        }
    }
}

TEST_F(RegexpMatcherTest, CapturesAreRecordedInTheirNodes)
{
    ValueHandle r = compile_text("(\\d+)-(\\d+)");
    EXPECT_EQ(search(r, "ab 12-345"), (Found{3, 9}));
    // A capture group keeps its start and end in min_count and max_count, the fields that hold
    // repeat counts in other nodes. The compiler refuses "(a)*" and "(a){2}", so the two uses do
    // not meet here. The groups are nodes 0 and 2 because the '-' is node 1, and they must be read
    // after the search that fills them.
    RegexpNode first = read_regexp_node(regexp_items(r), 0);
    RegexpNode second = read_regexp_node(regexp_items(r), 2);
    EXPECT_EQ(first.min_count, 3);
    EXPECT_EQ(first.max_count, 5);
    EXPECT_EQ(second.min_count, 6);
    EXPECT_EQ(second.max_count, 9);
}

// The steps a search counts decide where the step budget ends a search (5036): a table of
// searches through the matcher's scans (runs, line anchors, groups, branches, lookarounds)
// with their matches and step counts.
TEST_F(RegexpMatcherTest, SearchStepsAreCounted)
{
    constexpr uint8_t M = OPTION_MULTILINE, Y = OPTION_STICKY, S = OPTION_DOT_ALL;
    const char* address = "^user([0-9]+)@(ex|test)ample\\.(com|org)$";
    struct StepCase {
        const char* pattern;
        uint8_t options;
        const char* subject;
        int32_t start;
        Found found;
        // An exact count, so a change in how the matcher scans shows here even when the matches
        // stay the same.
        int64_t steps;
    } cases[] = {
        {address, 0, "user12@testample.com", 0, {0, 20}, 50},
        {address, 0, "user7@example.net", 0, {-1, -1}, 61},
        {address, 0, "user3@testample.net", 0, {-1, -1}, 67},
        {address, 0, "xuser7@example.com", 0, {-1, -1}, 25},
        {address, M, "x\nuser7@example.org", 0, {2, 19}, 50},
        {"abc", 0, "xxxxabxabcxx", 0, {7, 10}, 11},
        {"abc", 0, "xxxxxxxxabx", 0, {-1, -1}, 12},
        {"abc", 0, "xxxxxxxxabx", 3, {-1, -1}, 9},
        {"abc", 0, "ab", 0, {-1, -1}, 3},
        {"^a", 0, "baaa", 0, {-1, -1}, 11},
        {"^a", 0, "baaa", 2, {-1, -1}, 6},
        {"^a", M, "b\na\na", 0, {2, 3}, 11},
        {"a$", 0, "aaab", 0, {-1, -1}, 16},
        {"a$", M, "b\nb\na", 0, {4, 5}, 10},
        {"$", 0, "abc", 0, {3, 3}, 7},
        {"^", M, "a\nb", 1, {2, 2}, 5},
        {"(?:ex|test)+x", 0, "testexextestx", 0, {0, 13}, 62},
        {"(ex|test)x", 0, "testexextestx", 0, {8, 13}, 73},
        {"\\bfoo\\b", 0, "a foofoo foo", 0, {9, 12}, 31},
        {"x(?=yz)", 0, "xyxyzxyz", 0, {2, 3}, 13},
        {"(?<!c)\\w*c", 0, "abababcab", 0, {0, 7}, 20},
        {"ab", Y, "xab", 1, {1, 3}, 3},
        {"ab", Y, "xab", 0, {-1, -1}, 3},
        {"(a|ab)(c|bcd)(d*)", 0, "abcd", 0, {0, 4}, 27},
        {"o\\.c", 0, "oxo.c", 0, {2, 5}, 6},
        {"(?:ab){2}c", 0, "abababc", 0, {2, 7}, 25},
        {"ab+c", 0, "abbxabbbc", 0, {4, 9}, 32},
        {"a.c", S, "xa\ncx", 0, {1, 4}, 9},
        {"\\d{3}x", 0, "12a345x", 0, {3, 7}, 11},
        {"[ab]{2}c", 0, "xaxbbac", 0, {4, 7}, 15},
        {"[^x]{2}", 0, "xaxxbbx", 1, {4, 6}, 8},
        {"\\s\\w", 0, "a  b", 0, {2, 4}, 11},
        {"q", 0, "aaaaaaaa", 2, {-1, -1}, 9},
    };
    // Failed start positions cost steps too: "abc" in "xxxxxxxxabx" takes 12 steps from 0 and 9
    // from 3, one fewer for each position skipped.
    for (const StepCase& c : cases) {
        ValueHandle r = compile_text(c.pattern, c.options);
        EXPECT_EQ(search(r, c.subject, c.start), c.found) << c.pattern << " in " << c.subject;
        // Must follow the search above, since the call takes no record and reports on the search
        // just made.
        EXPECT_EQ(regexp_search_steps(), c.steps) << c.pattern << " in " << c.subject << " from " << c.start;
    }
}

TEST_F(RegexpMatcherTest, LongNodeListsRaiseInsteadOfOverflowing)
{
    std::string pattern;
    // Each round adds two nodes, the unit a and \d, which makes a flat list of 6000 nodes without
    // any group.
    for (int i = 0; i < 3000; ++i)
        pattern += "a\\d";
    ValueHandle r = compile_text(pattern);
    std::string subject;
    // The subject fits the pattern to its end, so the matcher keeps going from node to node until
    // its bound on nesting raises 5035. A subject that failed early would not get that deep.
    for (int i = 0; i < 3000; ++i)
        subject += "a1";
    ScriptJump jump = expect_jump([&] { search(r, subject); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "5035");
    // Depth is given back after the raise: a small search still works.
    EXPECT_EQ(search(compile_text("a\\d"), "xa1"), (Found{1, 3}));
}

TEST_F(RegexpMatcherTest, UnknownNodeKindRaises)
{
    ValueHandle r = compile_text("a+");
    // Byte 8 of a node is its opcode. Overwriting it after compiling is how the test gets a kind
    // the compiler does not produce.
    regexp_items(r)[8] = 99;
    ScriptJump jump = expect_jump([&] { search(r, "aa"); });
    EXPECT_EQ(std::string(error_fields(jump.value).code, 4), "5030");
}

}  // namespace
