// make_match_result: the reference counts of the values it builds (the result a temporary,
// every member held once by its container, the shared group texts twice), and capture
// positions that lie outside the subject.
#include <string>

#include "builtins/regexp/match_result.h"
#include "builtins/regexp/regexp_matcher.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/name_table.h"
#include "engine_fixture.h"
#include "regexp_helpers.h"

namespace {

class MatchResultTest : public EngineTest {};

// These wrappers take the handle of a keyed value and look up its storage themselves. They hide
// the engine's functions of the same names, hence the leading :: in the calls.
ValueHandle pair_value(ValueHandle keyed, int32_t i) { return ::pair_value(storage_ptr(keyed_pairs(keyed)), i); }
uint32_t pair_key(ValueHandle keyed, int32_t i) { return ::pair_key(storage_ptr(keyed_pairs(keyed)), i); }
int32_t pair_count(ValueHandle keyed) { return keyed_count(keyed); }
std::string text_of(ValueHandle string) { return std::string(string_text(string), string_length(string)); }

TEST_F(MatchResultTest, EveryMemberIsHeldOnceAndGroupTextsTwice)
{
    ValueHandle regexp = compile_text("(\\d+)-(?<m>\\d+)");
    ValueHandle subject = make_string("x12-34", 6);
    // The test takes its own reference, so that the subject outlives the result and its count can
    // still be read at the end.
    add_ref(subject);
    std::vector<uint16_t> units = to_units("x12-34");
    int32_t start = -1;
    // The subject begins at the second unit of the vector, so the pointer is moved on by one. The
    // match "12-34" runs from position 1 up to 6.
    int32_t end = regexp_search(units.data() + 1, 6, 0, regexp, &start, 0);
    ASSERT_EQ(end, 6);
    ValueHandle result = make_match_result(end, start, units.data() + 1, regexp, subject);

    // The result is a temporary: nothing holds it until a caller stores it.
    EXPECT_EQ(ref_count(result), 0);
    ASSERT_EQ(pair_count(result), 6);
    EXPECT_EQ(pair_key(result, 1), ID_INDEX);
    EXPECT_EQ(ref_count(subject), 2);  // the caller's and the result's
    ValueHandle indices = pair_value(result, 3);
    EXPECT_EQ(ref_count(indices), 1);
    ASSERT_EQ(pair_count(indices), 5);
    ValueHandle groups = pair_value(indices, 3);
    EXPECT_EQ(pair_key(indices, 3), ID_GROUPS);
    EXPECT_EQ(ref_count(groups), 1);
    ValueHandle named = pair_value(result, 5);
    EXPECT_EQ(text_of(named), "34");
    // The groups object shares the text with the result's own member for that group, so one cell
    // carries two references. The unnamed group, checked below, has one.
    EXPECT_EQ(pair_value(groups, 0), named);
    EXPECT_EQ(ref_count(named), 2);
    EXPECT_EQ(ref_count(pair_value(result, 4)), 1);
    EXPECT_EQ(ref_count(pair_value(indices, 0)), 1);
    EXPECT_EQ(integer_value(pair_value(indices, 4)), 3);

    // Freeing the result gives back its reference to the subject, whose count goes from 2 to 1.
    free_if_unreferenced(result);
    EXPECT_EQ(ref_count(subject), 1);
}

// Positions left from a search of a longer subject are kept within this one.
TEST_F(MatchResultTest, CapturePositionsPastTheSubjectAreClipped)
{
    ValueHandle regexp = compile_text("a(b)");
    ValueHandle subject = make_string("ab", 2);
    std::vector<uint16_t> units = to_units("ab");
    // The capture is node 1 of the compiled pattern. The assertion makes sure of that before its
    // fields are overwritten.
    RegexpNode capture = read_regexp_node(regexp_items(regexp), 1);
    ASSERT_EQ(capture.opcode, NODE_CAPTURE);
    // A capture node carries the positions of its last match in these two fields. Both 40 and 900
    // lie beyond the two characters of the subject.
    capture.min_count = 40;
    capture.max_count = 900;
    write_regexp_node(regexp_items(regexp), 1, capture);
    ValueHandle result = make_match_result(2, 0, units.data() + 1, regexp, subject);
    // Both positions are cut back to the subject's length, 2, which gives an empty text and the
    // index pair 2, 2.
    EXPECT_EQ(text_of(pair_value(result, 4)), "");
    ValueHandle positions = pair_value(pair_value(result, 3), 1);
    const uint8_t* items = storage_ptr(array_items(positions));
    EXPECT_EQ(integer_value(load_u32(items)), 2);
    EXPECT_EQ(integer_value(load_u32(items + 4)), 2);
    free_if_unreferenced(result);
}

TEST_F(MatchResultTest, IndexPairIsTwoIntegers)
{
    ValueHandle pair = make_index_pair(3, 7);
    // The pair is a temporary, while its Integers are held once by the Array. They lie 4 bytes
    // apart.
    EXPECT_EQ(ref_count(pair), 0);
    ASSERT_EQ(array_count(pair), 2);
    const uint8_t* items = storage_ptr(array_items(pair));
    EXPECT_EQ(integer_value(load_u32(items)), 3);
    EXPECT_EQ(ref_count(load_u32(items + 4)), 1);
    free_if_unreferenced(pair);
}

}  // namespace
