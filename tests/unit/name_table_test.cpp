// Name table: predefined ids, colliding keys, long names and identifier reading.
#include <string>

#include "tests/unit/engine_fixture.h"

namespace {

using NameTableTest = EngineTest;

// The length is passed explicitly, so a name is taken by byte count.
uint32_t intern(const std::string& text) { return intern_text(text.data(), static_cast<int32_t>(text.size())); }

TEST_F(NameTableTest, PredefinedNamesKeepTheirIdsThroughCollidingKeys)
{
    EXPECT_EQ(names.count, 53);
    for (uint32_t id = 0; id < 53; id++)
        EXPECT_EQ(intern(PREDEFINED_NAMES[id]), id) << PREDEFINED_NAMES[id];
    // The count is still 53, so each lookup above found its entry and added nothing.
    EXPECT_EQ(names.count, 53);
    // Each pair has equal length and an equal weighted sum: "true" and "this" both give 1099. A
    // lookup that trusted the key alone would return the wrong id.
    const char* pairs[][2] = {{"true", "this"}, {"Math", "name"}, {"count", "group"}};
    for (auto& pair : pairs)
        EXPECT_EQ(name_key(static_cast<int32_t>(strlen(pair[0])), name_hash24(pair[0], static_cast<int32_t>(strlen(pair[0])))),
                  name_key(static_cast<int32_t>(strlen(pair[1])), name_hash24(pair[1], static_cast<int32_t>(strlen(pair[1])))));
    EXPECT_EQ(intern("new"), ID_NEW);
    // Ids are handed out in order from 0, so the first new name gets 53 and asking again returns
    // the same id.
    EXPECT_EQ(intern("x"), 53u);
    EXPECT_EQ(intern("x"), 53u);
    EXPECT_EQ(names.count, 54);
}

TEST_F(NameTableTest, KeyFormula)
{
    // "ab": 1*'a' + 2*'b'; position 17 weighs 0, position 18 weighs 1.
    EXPECT_EQ(name_hash24("ab", 2), 97u + 2 * 98u);
    // Weights are the position modulo 17: 1 to 16 add up to 136, then 0, then 1.
    std::string s(18, 'a');
    EXPECT_EQ(name_hash24(s.data(), 18), 97u * (136 + 1));
}

TEST_F(NameTableTest, LongNamesAndSharedLengthModulo256)
{
    std::string long_name(300, 'k');
    std::string short_name(44, 'k');  // 300 mod 256: same length byte
    uint32_t a = intern(long_name);
    uint32_t b = intern(short_name);
    EXPECT_NE(a, b);
    EXPECT_EQ(intern(long_name), a);
    EXPECT_EQ(intern(short_name), b);
    // The top byte of the key holds the length modulo 256, here 44. The two names differ in the
    // low 24 bits.
    EXPECT_EQ(names.entries[a].key >> 24, 300u % 256);
    for (int i = 0; i < 3000; i++)  // the index and pool grow past their first arrays
        intern("n" + std::to_string(i) + std::string(130, 'q'));
    EXPECT_EQ(intern(long_name), a);
    // 53 predefined names and the two k names come first, so "n0" is 55 and "n1234" is 1289.
    EXPECT_EQ(intern("n1234" + std::string(130, 'q')), 53u + 2 + 1234);
    EXPECT_STREQ(name_text(a), long_name.c_str());
}

TEST_F(NameTableTest, ReadIdentifier)
{
    uint32_t id;
    const char* text = "_a1$b";
    EXPECT_EQ(read_identifier(text, &id), text + 3);
    EXPECT_STREQ(name_text(id), "_a1");
    text = "$x";
    // A first byte that cannot start an identifier leaves the cursor where it was.
    EXPECT_EQ(read_identifier(text, &id), text);
    std::string ok(200, 'i');
    EXPECT_EQ(read_identifier(ok.c_str(), &id), ok.c_str() + 200);
    // 200 bytes is the longest accepted name; one more raises the error.
    std::string too_long(201, 'i');
    ScriptJump jump = expect_jump([&] { read_identifier(too_long.c_str(), &id); });
    EXPECT_EQ(raised_message(jump), "PARSE ERROR 1005 ((null):0) : 関数・変数名の長さ不正");
}

TEST_F(NameTableTest, GrowArrayCopiesAndTakesOwnership)
{
    // The first array is on the stack and must not be freed, which is what owned = false tells the
    // call.
    int32_t initial[4] = {1, 2, 3, 4};
    int32_t capacity = 4;
    bool owned = false;
    auto* grown = static_cast<int32_t*>(grow_array(initial, &capacity, 8, 4, &owned));
    // The capacity grows by the step of 8: 4 + 8 = 12.
    EXPECT_EQ(capacity, 12);
    EXPECT_TRUE(owned);
    EXPECT_EQ(grown[3], 4);
    grown = static_cast<int32_t*>(grow_array(grown, &capacity, 8, 4, &owned));
    EXPECT_EQ(grown[0], 1);
    free(grown);
}

}  // namespace
