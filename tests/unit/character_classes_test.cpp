// The shared digit test and hexadecimal digit decoder: bytes of either signedness and UTF-16
// units alike, with no unit above the ASCII range read as its low byte.
#include <gtest/gtest.h>

#include "engine/values/character_classes.h"

namespace {

TEST(CharacterClasses, DigitTestAndHexDecoder)
{
    struct Case {
        int32_t unit;
        bool digit;
        int hex;
    } cases[] = {
        {'0', true, 0},     {'9', true, 9},     {'a', false, 10},   {'f', false, 15},
        {'A', false, 10},   {'F', false, 15},   {'g', false, -1},   {'G', false, -1},
        {'/', false, -1},   {':', false, -1},   {'@', false, -1},   {'`', false, -1},
        {0, false, -1},     {-48, false, -1},   {0x130, false, -1}, {0x141, false, -1},
        {0xFF10, false, -1},  // the full-width zero is no ASCII digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_ascii_digit(c.unit), c.digit) << c.unit;
        EXPECT_EQ(decode_hex_digit(c.unit), c.hex) << c.unit;
    }
    EXPECT_FALSE(is_ascii_digit(static_cast<char>(0xB0)));  // a signed byte from 0x80 up
    EXPECT_EQ(decode_hex_digit(static_cast<char>(0xC1)), -1);
}

}  // namespace
