// Raisers and the control stack: message heads, error values, journal lines and where
// each jump lands.
#include <cstring>
#include <string>

#include "engine/values/snippet.h"
#include "tests/unit/engine_fixture.h"

namespace {

using Errors = EngineTest;

TEST_F(Errors, EvalErrorHeadValueAndJournal)
{
    set_module_path(2, "lib\\util.js");
    running_module = 2;
    // The low 16 bits hold the line and the high 16 bits the column, so 7 << 16 | 12 is printed as
    // 12:7.
    running_position = 7u << 16 | 12u;
    // The % in the argument must come out as it stands: arguments are inserted as text and not
    // read as a format again.
    ScriptJump jump = expect_jump([] { raise_eval_error(ERR_BAD_EXPRESSION, "100%"); });
    EXPECT_EQ(jump.target, 0);
    EXPECT_EQ(value_type(jump.value), TYPE_ERROR);
    // The raised value has no owner yet; a count of 0 marks a temporary.
    EXPECT_EQ(ref_count(jump.value), 0);
    ErrorFields fields = error_fields(jump.value);
    EXPECT_EQ(fields.origin, ERROR_ORIGIN_NUMBER);
    EXPECT_EQ(std::string(fields.code, fields.code_length), "2015");
    std::string text = "EVAL ERROR 2015 (lib\\util.js:12:7) : 評価式不正 '100%'";
    EXPECT_EQ(raised_message(jump), text);
    EXPECT_STREQ(message_buffer, text.c_str());
    EXPECT_EQ(journal_text(), text + "\n");
}

TEST_F(Errors, RaiseBeforeAnyModuleNamesNull)
{
    ScriptJump jump = expect_jump([] { raise_eval_error(ERR_NO_MEMORY); });
    EXPECT_EQ(raised_message(jump), "EVAL ERROR 1400 ((null):0:0) : メモリ領域を取得できません");
}

TEST_F(Errors, ParseErrorHeadAlwaysLandsOnFrameZero)
{
    set_module_path(0, "main.js");
    parse_line = 41;
    // Sets up the very state in which a run-time error would land on the try, to show that a parse
    // error passes it by and leaves exception_pending at 0.
    entry_call_running = 1;
    push_control_frame(CONTROL_CATCH);
    ScriptJump jump = expect_jump([] { raise_parse_error(ERR_BAD_JSON_TEXT); });
    EXPECT_EQ(jump.target, 0);
    EXPECT_EQ(exception_pending, 0);
    EXPECT_EQ(raised_message(jump), "PARSE ERROR 1010 (main.js:41) : JSON文字列不正");
    // parse_line is a global, so it is put back by hand for the tests that follow.
    parse_line = 0;
}

TEST_F(Errors, RunTimeErrorLandingRules)
{
    push_control_frame(CONTROL_CALL);
    // Frames are numbered upward from the base frame 0, so the call is 1, this try 2 and the loop
    // 3. The raise has to pass the loop to reach it.
    int32_t inner_try = push_control_frame(CONTROL_CATCH);
    push_control_frame(CONTROL_LOOP);
    // Before the entry call a script try does not catch a raised error.
    ScriptJump before = expect_jump([] { raise_eval_error(ERR_BAD_VALUE_PLACE); });
    EXPECT_EQ(before.target, 0);
    EXPECT_EQ(exception_pending, 0);
    entry_call_running = 1;
    ScriptJump during = expect_jump([] { raise_eval_error(ERR_BAD_VALUE_PLACE); });
    EXPECT_EQ(during.target, inner_try);
    EXPECT_EQ(exception_pending, 1);
}

TEST_F(Errors, JumpTargets)
{
    int32_t loop = push_control_frame(CONTROL_LOOP);
    int32_t sw = push_control_frame(CONTROL_SWITCH);
    EXPECT_EQ(find_jump_target(JUMP_BREAK), sw);
    EXPECT_EQ(find_jump_target(JUMP_CONTINUE), loop);  // continue passes a switch
    // With no call frame pushed, return is taken by frame 0 and raises nothing.
    EXPECT_EQ(find_jump_target(JUMP_RETURN), 0);
    int32_t call = push_control_frame(CONTROL_CALL);
    EXPECT_EQ(find_jump_target(JUMP_RETURN), call);
    // break and continue never leave a function body, even when its caller is in a loop.
    ScriptJump b = expect_jump([] { find_jump_target(JUMP_BREAK); });
    // The search stops at the call frame, so the switch and the loop below it stay out of reach
    // and the search itself raises.
    EXPECT_NE(raised_message(b).find("EVAL ERROR 2070"), std::string::npos);
    EXPECT_NE(raised_message(b).find("ステートメント不正(break)"), std::string::npos);
    ScriptJump c = expect_jump([] { find_jump_target(JUMP_CONTINUE); });
    EXPECT_NE(raised_message(c).find("EVAL ERROR 2075"), std::string::npos);
    int32_t t = push_control_frame(CONTROL_CATCH);
    EXPECT_EQ(find_jump_target(JUMP_BREAK), t);  // a try receives every signal
    EXPECT_EQ(find_jump_target(JUMP_THROW), t);
    // Removes frame 0 too. Return, which found it above, now has no target and raises 2080, and
    // throw raises 2065.
    drop_control_frames(0);
    ScriptJump r = expect_jump([] { find_jump_target(JUMP_RETURN); });
    EXPECT_NE(raised_message(r).find("EVAL ERROR 2080 ((null):0:0) : return文不正"), std::string::npos);
    ScriptJump th = expect_jump([] { find_jump_target(JUMP_THROW); });
    EXPECT_NE(raised_message(th).find("2065"), std::string::npos);
}

TEST_F(Errors, StackGrowsPast256Frames)
{
    // Frames 1 to 299 are loops, so the catch frame gets index 300. Landing there shows that the
    // frames are still usable after the stack has grown.
    for (int i = 0; i < 299; i++)
        push_control_frame(CONTROL_LOOP);
    int32_t top = push_control_frame(CONTROL_CATCH);
    EXPECT_EQ(top, 300);
    EXPECT_GT(control_stack.capacity, 256);
    entry_call_running = 1;
    EXPECT_EQ(expect_jump([] { raise_eval_error(ERR_BAD_VALUE_PLACE); }).target, 300);
}

TEST_F(Errors, LongMessagesAreCutAndArgumentsMayLiveInTheBuffer)
{
    std::string big(20000, 'm');
    auto big_length = static_cast<int>(big.size());
    ScriptJump jump = expect_jump([&] { raise_eval_error(ERR_BAD_SECTION_LENGTH, big_length, big.c_str()); });
    // The cut length counts the head as well as the text: 16383 is one less than 16384, which
    // leaves a byte for the NUL.
    EXPECT_EQ(raised_message(jump).size(), 16383u);
    std::strcpy(message_buffer, "request text");
    auto length = static_cast<int>(std::strlen(message_buffer));
    // The argument lies in the buffer that the message is written to, so the raiser must not
    // overwrite it with the head before it has been read.
    jump = expect_jump([&] { raise_eval_error(ERR_BAD_SECTION_LENGTH, length, message_buffer); });
    EXPECT_EQ(raised_message(jump), "EVAL ERROR 1540 ((null):0:0) : フォーマット不正(request text)");
}

TEST_F(Errors, RaiseWithoutStorageFallsBackInsteadOfLooping)
{
    // Has to come before the storage is filled, because the fallback error value cannot be made
    // afterwards.
    prepare_error_fallback();
    // Area Free is full: the error value of the first raise cannot be made either.
    uint8_t* at;
    // Takes what is left of page 0. A block costs one word more than its bytes, so 4 bytes are
    // held back: with 100 words free, 396 bytes use 99 words plus that one.
    alloc_storage(4 * (FREE_PAGE_WORDS - free_pages.used[0]) - 4, &at);
    for (int i = 1; i < 1024; i++)
        alloc_storage(4088, &at);  // 1023 words: one word is left on every page
    // Nothing here calls a raiser; the failing allocation raises by itself.
    ScriptJump jump = expect_jump([] {
        uint8_t* at;
        alloc_storage(4088, &at);
    });
    EXPECT_EQ(jump.target, 0);
    EXPECT_EQ(value_type(jump.value), TYPE_ERROR);
    // An ordinary raised value has count 0, as tested above. This one is permanent, which tells
    // the fallback from a newly made error.
    EXPECT_EQ(ref_count(jump.value), REF_PERMANENT);
    EXPECT_NE(raised_message(jump).find("EVAL ERROR 1435"), std::string::npos);
}

TEST_F(Errors, ScriptMadeRecordsKeepTheirFields)
{
    ValueHandle e = make_error_record(ERROR_ORIGIN_TEXT, "E42", 3, "broken", 6);
    ErrorFields fields = error_fields(e);
    EXPECT_EQ(fields.origin, ERROR_ORIGIN_TEXT);
    EXPECT_EQ(std::string(fields.code, fields.code_length), "E42");
    EXPECT_EQ(std::string(fields.message, fields.message_length), "broken");
    std::string huge(70000, 'h');  // lengths are 16-bit: cut, never wrapped
    fields = error_fields(make_error_record(ERROR_ORIGIN_NONE, "", 0, huge.data(), 70000));
    // Wrapping to 16 bits would give 70000 - 65536 = 4464 instead.
    EXPECT_EQ(fields.message_length, 65535);
}

}  // namespace

namespace {

TEST(Snippet, CountsCharactersAndStopsAtLineEnds)
{
    // The count is in characters, not bytes: 2 of the Japanese text copies 6 bytes. A line end or
    // the NUL stops the copy earlier.
    const struct {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"abcdef", 3, "abc"},
        {"ab\r\ncd", 10, "ab"},
        {"ab\ncd", 10, "ab"},
        {"日本語テキスト", 2, "日本"},
        {"a\xE3\x81", 5, "a\xE3\x81"},  // the NUL inside a character ends the copy
        {"", 5, ""},
    };
    for (auto& c : cases)
        EXPECT_STREQ(make_snippet(c.text, c.n), c.expected) << c.text;
    // 400 + 200 * 3 bytes make 600 characters, below the 1000 asked for, so the size limit ends
    // the copy. After 36 wide characters 400 + 108 = 508 bytes are used, and the 37th brings 511
    // without being split.
    std::string wide(400, 'x');
    for (int i = 0; i < 200; i++)
        wide += "日";
    EXPECT_EQ(std::string(make_snippet(wide.c_str(), 1000)).size(), 511u);  // 508 bytes, then one more 3-byte character
}

}  // namespace
