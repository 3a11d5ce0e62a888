// UTF-8 text to 16-bit units and back: tables of byte texts and their units, the bounds of
// both directions and the refusal of characters that would need a surrogate pair.
#include <string>
#include <vector>

#include "builtins/utf16_text.h"
#include "builtins/utf8_chars.h"
#include "engine_fixture.h"

namespace {

// One decoding case. bytes is a std::string so that it can hold a NUL in the middle, and maximum
// counts units without the closing 0.
struct WideCase {
    const char* name;
    std::string bytes;
    int32_t maximum;
    std::vector<uint16_t> units;
};

// A well-formed character gives one unit: E3 81 82 is 3 << 12 | 1 << 6 | 2 = 0x3042. A byte that
// begins nothing, or a lead byte whose character is cut short, becomes a unit of its own value.
// Overlong forms are decoded and not refused: F0 80 81 81 gives 1 << 6 | 1 = 0x41. Literals such
// as "\x82" "b" are split because the hex escape would otherwise take in the b.
const WideCase WIDE_CASES[] = {
    {"ascii", "abc", 10, {'a', 'b', 'c'}},
    {"two-byte", "\xC3\xA9", 10, {0xE9}},
    {"three-byte", "a\xE3\x81\x82" "b", 10, {'a', 0x3042, 'b'}},
    {"surrogate code written alone", "\xED\xA0\x80", 10, {0xD800}},
    {"four-byte form of a small value", "\xF0\x80\x81\x81", 10, {0x41}},
    {"stray continuation byte", "\x80" "a", 10, {0x80, 'a'}},
    {"bytes that begin nothing", "\xF8\xFF", 10, {0xF8, 0xFF}},
    {"NUL ends the text", std::string("ab\0cd", 5), 10, {'a', 'b'}},
    {"maximum stops early", "abcdef", 3, {'a', 'b', 'c'}},
    {"lead byte cut at the end", "a\xE3\x81", 10, {'a', 0xE3, 0x81}},
    {"two-byte lead alone", "\xC3", 10, {0xC3}},
    {"four-byte lead cut", "\xF0\x9F\x98", 10, {0xF0, 0x9F, 0x98}},
};

class MultiToWideTable : public EngineTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(MultiToWideTable, DecodesEachCharacterToOneUnit)
{
    const WideCase& c = GetParam();
    // The text lies at the very end of its block, so reading past it is caught by the sanitizer.
    std::vector<char> text(c.bytes.begin(), c.bytes.end());
    // One unit more than maximum, for the closing 0. The 0xAAAA filling makes a unit that was
    // never written visible.
    std::vector<uint16_t> units(static_cast<size_t>(c.maximum) + 1, 0xAAAA);
    int32_t n = MultiToWide(text.data(), static_cast<int32_t>(text.size()), units.data(), c.maximum);
    // Stops the test on a mismatch, since the loop below indexes c.units up to n.
    ASSERT_EQ(n, static_cast<int32_t>(c.units.size()));
    for (int32_t i = 0; i < n; i++)
        EXPECT_EQ(units[i], c.units[i]) << "unit " << i;
    EXPECT_EQ(units[n], 0) << "a 0 unit follows the last";
}

INSTANTIATE_TEST_SUITE_P(Texts, MultiToWideTable, ::testing::ValuesIn(WIDE_CASES),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite. Capitals are
                             // replaced too: "NUL ends the text" becomes ____ends_the_text.
                             for (const char* p = info.param.name; *p; p++)
                                 name += (*p >= 'a' && *p <= 'z') ? *p : '_';
                             return name;
                         });

// Empty input writes two 0 units instead of one, so the caller's buffer needs room for both. The
// third unit shows that the writing stops there.
TEST_F(EngineTest, MultiToWideOfNoBytesWritesTwoZeroUnits)
{
    uint16_t units[3] = {7, 7, 7};
    EXPECT_EQ(MultiToWide("x", 0, units, 2), 0);
    EXPECT_EQ(units[0], 0);
    EXPECT_EQ(units[1], 0);
    EXPECT_EQ(units[2], 7);
}

TEST_F(EngineTest, MultiToWideRefusesCharactersAboveTheBasicPlane)
{
    uint16_t units[4];
    // F0 9F 98 80 is 0x1F600, which does not fit in 16 bits. There is room for three units, so the
    // raise comes from the character and not from the maximum.
    ScriptJump jump = expect_jump([&] { MultiToWide("a\xF0\x9F\x98\x80", 5, units, 3); });
    EXPECT_NE(raised_message(jump).find(" : MultiToWide 文字の変換エラー(サロゲート文字)"), std::string::npos);
    ErrorFields fields = error_fields(jump.value);
    EXPECT_EQ(std::string(fields.code, fields.code_length), "1595");
}

// One encoding case. size limits where a unit may begin, not where its bytes end, so the result
// can be longer than size.
struct NarrowCase {
    const char* name;
    std::vector<uint16_t> units;
    int32_t size;
    std::string bytes;
};

// 0x7FF and 0x800 lie on either side of the step from two bytes to three. Surrogates are not
// paired: 0xD83D and 0xDE00 give three bytes each. In the last row one byte is used when 0x3042
// begins, which is below 2, so all three bytes follow and the result has four.
const NarrowCase NARROW_CASES[] = {
    {"ascii", {'a', 'b'}, 10, "ab"},
    {"two-byte", {0xE9, 0x7FF}, 10, "\xC3\xA9\xDF\xBF"},
    {"three-byte", {0x800, 0x3042, 0xFFFF}, 20, "\xE0\xA0\x80\xE3\x81\x82\xEF\xBF\xBF"},
    {"surrogates each on their own", {0xD83D, 0xDE00}, 10, "\xED\xA0\xBD\xED\xB8\x80"},
    {"zero unit ends the text", {'a', 0, 'b'}, 10, "a"},
    {"size stops before the next unit", {'a', 'b', 'c'}, 2, "ab"},
    {"unit begun below size is written whole", {'a', 0x3042, 'b'}, 2, "a\xE3\x81\x82"},
};

class ConvertToUtf8Table : public EngineTest, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(ConvertToUtf8Table, EncodesEachUnitOnItsOwn)
{
    const NarrowCase& c = GetParam();
    // A unit may begin at size - 1 and take three bytes, ending at size + 2, and the NUL needs one
    // more.
    std::vector<char> buffer(static_cast<size_t>(c.size) + 3, '#');
    int32_t n = convert_utf16_to_utf8(c.units.data(), static_cast<int32_t>(c.units.size()), buffer.data(), c.size);
    ASSERT_EQ(n, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(n)), c.bytes);
    EXPECT_EQ(buffer[static_cast<size_t>(n)], 0) << "a NUL follows the bytes";
}

INSTANTIATE_TEST_SUITE_P(Units, ConvertToUtf8Table, ::testing::ValuesIn(NARROW_CASES),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; p++)
                                 name += (*p >= 'a' && *p <= 'z') ? *p : '_';
                             return name;
                         });

TEST_F(EngineTest, ConvertOfNoUnitsWritesNothing)
{
    uint16_t unit = 'a';
    char buffer[4] = {'#', '#', '#', '#'};
    // Unlike the other direction, empty input writes not even a terminator, so the buffer keeps
    // its old contents.
    EXPECT_EQ(convert_utf16_to_utf8(&unit, 0, buffer, 1), 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(EngineTest, UnitsOfTheBasicPlaneComeBackAsTheyWent)
{
    std::vector<uint16_t> units;
    // Starts at 1 because a 0 unit would end the text, and steps of 7 land exactly on 0xFFFF. The
    // counter is 32 bits wide, as a 16-bit one would wrap and never end the loop.
    for (uint32_t u = 1; u <= 0xFFFF; u += 7)
        units.push_back(static_cast<uint16_t>(u));
    // Three bytes at most for each unit, plus the three that the encoder may need beyond its size.
    std::vector<char> bytes(units.size() * 3 + 3);
    int32_t n = convert_utf16_to_utf8(units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                      static_cast<int32_t>(units.size() * 3));
    std::vector<uint16_t> back(units.size() + 1);
    ASSERT_EQ(MultiToWide(bytes.data(), n, back.data(), static_cast<int32_t>(units.size())),
              static_cast<int32_t>(units.size()));
    // Drops the closing 0 so that the two vectors can be compared whole.
    back.pop_back();
    EXPECT_EQ(back, units);
}

// The character model walks stop at the text's end however many bytes a lead byte claims.
TEST(CharacterModel, WalksStopAtTheEndOfTheText)
{
    // No NUL follows, so only the length 3 bounds the walks. The cut character counts as one here,
    // whereas MultiToWide turns the same bytes into separate units.
    const char text[] = {'a', '\xE3', '\x81'};  // the last character lacks one byte
    EXPECT_EQ(count_utf8_chars(text, 3), 2);
    EXPECT_EQ(skip_utf8_chars(text, 3, 0, 1), 1);
    EXPECT_EQ(skip_utf8_chars(text, 3, 0, 2), 3);
    EXPECT_EQ(skip_utf8_chars(text, 3, 0, 99), 3);
    EXPECT_EQ(utf8_char_length_at(text, 3, 1), 2);
    EXPECT_EQ(utf8_char_length_at(text, 3, 0), 1);
    EXPECT_EQ(count_utf8_chars("ab\0cd", 5), 2);
}

}  // namespace
