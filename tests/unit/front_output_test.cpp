// Front-end records and the records that end a run: exact bytes of s, A, H, alert, C and S.
#include <cmath>
#include <string>

#include "host/front_output.h"
#include "host/error_records.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/value_builders.h"

namespace {

// Checks, byte for byte, the records sent to the front end and those that end a run, by capturing
// stdout around each call. Sends share process-wide state: the record counters, the number used in
// nested container names and the console switch. SetUp therefore clears them before each test, and
// within a test the order of sends matters, because counts carry over from one send to the next.
// Refused values are caught as script jumps and judged by the code in their message.
class FrontOutput : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FRONT_RECORD_COUNTERS = {0, 0, 0, 0};
        // Nested containers are named from this number, so the expected names start at 000001 only
        // after a reset.
        nested_record_counter = 0;
        console_mode = 0;
    }
    template <class Body>
    std::string output_of(Body body)
    {
        testing::internal::CaptureStdout();
        try {
            body();
        } catch (...) {
            // The capture must end before the throw goes on: googletest allows one stdout capture
            // at a time, so the next output_of would otherwise abort.
            testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }
    uint32_t id(const char* text) { return intern_text(text, static_cast<int32_t>(strlen(text))); }
};

TEST_F(FrontOutput, NamedValues)
{
    // Each record is s, the name field 11v, then the value field. The class character gives both
    // kind and digit count: integers count from N, so -5 is P-5, and doubles count from a, so the
    // nine characters of -Infinity take j.
    const struct {
        ValueHandle value;
        const char* expected;
    } cases[] = {
        {VALUE_UNDEFINED, "s11v10"},
        {VALUE_TRUE, "s11v14true"},
        {VALUE_NULL, "s11v14null"},
        {make_integer(-5), "s11vP-5"},
        {make_double(3.5), "s11vd3.5"},
        {make_double(1e21), "s11vf1e+21"},
        {make_double(-HUGE_VAL), "s11vj-Infinity"},
        {make_string("a b", 3), "s11vB5a%20b"},
        {make_string("日", 3), "s11vB9%E6%97%A5"},
    };
    for (auto& c : cases)
        EXPECT_EQ(output_of([&] { send_named_value("v", c.value); }), c.expected);
    EXPECT_EQ(FRONT_RECORD_COUNTERS.values, 9);
}

TEST_F(FrontOutput, NestedArraysPrecedeTheirParents)
{
    ValueHandle inner = array_of({make_integer(2)});
    ValueHandle outer = array_of({make_integer(1), inner});
    // The inner record comes first so that its name exists when the parent refers to it. A, 11
    // (one element), 18^A000001 (its name), O2; then A, 12 (two elements), 11x, O1 and the
    // reference 18^A000001.
    EXPECT_EQ(output_of([&] { send_named_value("x", outer); }), "A1118^A000001O2A1211xO118^A000001");
    EXPECT_EQ(output_of([&] { send_named_value("e", array_of({})); }), "A1011e");
    EXPECT_EQ(output_of([&] { send_named_value("e", object_of({})); }), "H1011e");
}

TEST_F(FrontOutput, ObjectMembersAndTheCompletionCounters)
{
    ValueHandle inner = object_of({{id("k"), make_string("v", 1)}});
    ValueHandle array = array_of({inner, VALUE_TRUE});
    EXPECT_EQ(output_of([&] { send_named_value("a", array); }), "H1118^H000001" "11k" "11v" "A1211a18^H000001" "14true");
    EXPECT_EQ(output_of([&] { send_named_value("n", make_integer(7)); }), "s11nO7");
    // Counts the two sends above: 11, 11, 11, 10 read as one value, one array, one hash and a
    // fourth counter still at 0.
    EXPECT_EQ(output_of([] { write_completion_record(); }), "C11111110");
}

TEST_F(FrontOutput, RefusedValuesWriteNothing)
{
    const struct {
        ValueHandle value;
        int code;
    } cases[] = {
        {keyed_of({{make_index_key(0), make_integer(1)}}), 1330},
        {record_value(TYPE_ERROR), 1335},
        {id("plain_name"), 1335},
    };
    for (auto& c : cases) {
        std::string out;
        ScriptJump jump = expect_jump([&] { out = output_of([&] { send_named_value("v", c.value); }); });
        EXPECT_EQ(out, "");
        EXPECT_NE(raised_message(jump).find("EVAL ERROR " + std::to_string(c.code)), std::string::npos);
    }
    // An element is refused just like a top-level value, even though its container is of a kind
    // that can be sent.
    ScriptJump jump = expect_jump([&] { send_named_value("v", array_of({record_value(TYPE_ERROR)})); });
    EXPECT_NE(raised_message(jump).find("フロントエンドに送信するデータの型不正(6)"), std::string::npos);
}

// Containers nested 1000 deep (Arrays and Objects in turn) are sent as 1000 records, the
// innermost first; one level more raises 1215 with the kind of the level that is too deep
// and writes nothing.
TEST_F(FrontOutput, NestingIsBoundedAtTheDepthOfValueText)
{
    auto nested = [&](int depth) {
        ValueHandle value = make_integer(0);
        // Builds from the inside out, so level 0, the outermost, is an Array and odd levels are
        // Objects.
        for (int level = depth - 1; level >= 0; level--)
            value = level % 2 ? object_of({{id("k"), value}}) : array_of({value});
        return value;
    };
    std::string out = output_of([&] { send_named_value("v", nested(CONTAINER_DEPTH_LIMIT)); });
    EXPECT_EQ(FRONT_RECORD_COUNTERS.arrays + FRONT_RECORD_COUNTERS.hashes, CONTAINER_DEPTH_LIMIT);
    // Numbers are given on the way down but records written on the way up: the innermost of 1000
    // levels comes first, yet is named 000999. The outermost carries the caller's name v instead
    // of a number.
    EXPECT_EQ(out.substr(0, 19), "H1118^H00099911kO0A");
    EXPECT_EQ(out.substr(out.size() - 16), "A1111v18^H000001");
    for (int depth : {CONTAINER_DEPTH_LIMIT + 1, CONTAINER_DEPTH_LIMIT + 2}) {
        std::string nothing;
        ValueHandle value = nested(depth);
        ScriptJump jump = expect_jump([&] { nothing = output_of([&] { send_named_value("v", value); }); });
        EXPECT_EQ(nothing, "");
        // The first level past the limit has index CONTAINER_DEPTH_LIMIT, so its parity gives the
        // kind, whichever of the two depths is tried.
        int kind = CONTAINER_DEPTH_LIMIT % 2 ? TYPE_OBJECT : TYPE_ARRAY;
        EXPECT_NE(raised_message(jump).find("EVAL ERROR 1215"), std::string::npos);
        EXPECT_NE(raised_message(jump).find("(" + std::to_string(kind) + ")"), std::string::npos);
    }
    EXPECT_EQ(FRONT_RECORD_COUNTERS.arrays + FRONT_RECORD_COUNTERS.hashes, CONTAINER_DEPTH_LIMIT);
}

TEST_F(FrontOutput, Alerts)
{
    EXPECT_EQ(output_of([] { send_alert(VALUE_UNDEFINED); }), "s219XYZBCA_ALERT_ABCZYX10");
    EXPECT_EQ(output_of([] { send_alert(make_string("hi", 2)); }), "s219XYZBCA_ALERT_ABCZYX12hi");
    ValueHandle error = make_error_record(ERROR_ORIGIN_NUMBER, "7", 1, "bad", 3);
    // C36 counts the escaped text: 30 characters plus two more for each of the three spaces.
    EXPECT_EQ(output_of([&] { send_alert(error); }),
              "s219XYZBCA_ALERT_ABCZYXC36Exception:%20CODE=7,%20MESSAGE='bad'");
    ScriptJump jump = expect_jump([] { send_alert(make_integer(5)); });
    EXPECT_NE(raised_message(jump).find("EVAL ERROR 1340"), std::string::npos);
    // The refused integer leaves the counter at the three alerts sent.
    EXPECT_EQ(FRONT_RECORD_COUNTERS.values, 3);
}

TEST_F(FrontOutput, ConsoleModeWritesNothingButCounts)
{
    console_mode = 1;
    EXPECT_EQ(output_of([] { send_named_value("x", make_integer(1)); }), "");
    console_mode = 0;
    EXPECT_EQ(FRONT_RECORD_COUNTERS.values, 1);
}

TEST_F(FrontOutput, CaughtValuesGiveTheirRecordAndJournalLine)
{
    ValueHandle error = make_error_record(ERROR_ORIGIN_NUMBER, "2330", 4, "EVAL ERROR 2330 (m.js:1:2) : x", 30);
    // The code field 142330 precedes the message, whose 30 bytes grow to 40 through five escaped
    // spaces. A thrown value that is no error record has an empty code field, 10, as the next two
    // calls show.
    EXPECT_EQ(output_of([&] { write_error_response(error, false); }),
              "S142330C40EVAL%20ERROR%202330%20(m.js:1:2)%20:%20x");
    EXPECT_EQ(output_of([] { write_error_response(make_string("oops", 4), true); }), "S1014oops");
    EXPECT_EQ(output_of([] { write_error_response(make_integer(3), true); }), "S1010");
    EXPECT_EQ(journal_text(),
              "\nEVAL ERROR 2330 (m.js:1:2) : x\n\nERROR: MESSAGE='oops'\n\nERROR: CODE=, MESSAGE=\n");
}

TEST_F(FrontOutput, MessageTooLongForItsFieldIsReportedAs1585)
{
    std::string message(3000, '%');  // every byte escapes: 9000 bytes do not fit 4096
    ValueHandle error = make_error_record(ERROR_ORIGIN_NUMBER, "1", 1, message.data(), 3000);
    std::string out = output_of([&] { write_error_response(error, true); });
    // The encoder's failure becomes the response itself: code 1585 replaces the record's own code
    // 1.
    EXPECT_EQ(out.substr(0, 7), "S141585");
    EXPECT_NE(out.find("Encode"), std::string::npos);
}

}  // namespace
