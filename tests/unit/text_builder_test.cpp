// TextBuilder: growth from a caller's buffer to the heap, the replacement that drops the
// contents, and no loss or leak when a raise comes while text is being collected.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/values/text_builder.h"
#include "tests/unit/engine_fixture.h"

namespace {

using TextBuilderTest = EngineTest;

TEST_F(TextBuilderTest, StaysOnItsBufferWhileThereIsRoom)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    TextBuilder text(buffer, sizeof buffer);
    EXPECT_EQ(text.used, 0);
    EXPECT_EQ(text.text[0], 0);
    text_builder_append(text, "0123456789ab", 12);  // 0 + 2 + 12 < 16
    EXPECT_EQ(text.text, buffer);
    EXPECT_EQ(text.owned, 0);
    EXPECT_STREQ(buffer, "0123456789ab");
    text_builder_reserve(text, 1);  // 12 + 2 + 1 < 16: nothing happens
    EXPECT_EQ(text.text, buffer);
}

TEST_F(TextBuilderTest, GrowsOntoTheHeapKeepingItsText)
{
    char buffer[16];
    TextBuilder text(buffer, sizeof buffer);
    text_builder_append(text, "0123456789ab", 12);
    text_builder_append(text, "cd", 2);  // 12 + 2 + 2 reaches 16
    EXPECT_NE(text.text, buffer);
    EXPECT_EQ(text.owned, 1);
    // A builder grows by its growth step (smaller in the small-buffers build), or by half its
    // capacity when that is more.
    const int32_t growth = buffer_size(16384, 16);
    auto grown = [&](int32_t capacity, int32_t n) { return capacity + n + std::max(growth, capacity / 2); };
    EXPECT_EQ(text.capacity, grown(16, 2));
    EXPECT_STREQ(text.text, "0123456789abcd");
    std::string big(40000, 'z');
    int32_t before = text.capacity;
    text_builder_append(text, big.data(), static_cast<int32_t>(big.size()));
    EXPECT_EQ(text.capacity, grown(before, 40000));
    EXPECT_EQ(std::string(text.text, text.used), "0123456789abcd" + big);
    EXPECT_EQ(text.text[text.used], 0);
}

TEST_F(TextBuilderTest, RenewDropsTheContents)
{
    char buffer[8];
    TextBuilder text(buffer, sizeof buffer);
    text_builder_append(text, "abc", 3);
    text_builder_renew(text, 100);
    EXPECT_EQ(text.owned, 1);
    EXPECT_EQ(text.capacity, 100);
    EXPECT_EQ(text.used, 0);
    EXPECT_EQ(text.text[0], 0);
    text_builder_renew(text, 200);  // the owned block is replaced, not leaked
    EXPECT_EQ(text.capacity, 200);
}

// A refused allocation raises 1400 and leaves the builder as it was, still owning its text.
TEST_F(TextBuilderTest, RefusedGrowthRaisesAndKeepsTheText)
{
    char buffer[8];
    TextBuilder text(buffer, sizeof buffer);
    text_builder_append(text, "abcdefgh", 8);
    char* before = text.text;
    ScriptJump jump = expect_jump([&] { text_builder_reserve(text, INT32_MAX - 10); });
    EXPECT_EQ(raised_message(jump), "EVAL ERROR 1400 ((null):0:0) : メモリ領域を取得できません");
    EXPECT_EQ(text.text, before);
    EXPECT_STREQ(text.text, "abcdefgh");
}

// A raise while text is being collected frees the heap block on the way out: the sanitizer
// build's leak check fails the run otherwise.
TEST_F(TextBuilderTest, RaiseWhileCollectingLeaksNothing)
{
    ScriptJump jump = expect_jump([] {
        char buffer[4];
        TextBuilder text(buffer, sizeof buffer);
        std::string part(5000, 'q');
        for (int i = 0; i < 10; i++)
            text_builder_append(text, part.data(), static_cast<int32_t>(part.size()));
        raise_eval_error(ERR_BAD_VALUE_PLACE);
    });
    EXPECT_EQ(raised_message(jump), "EVAL ERROR 2000 ((null):0:0) : value_ptrのタイプ不正");
}

}  // namespace
