// The shared generator follows the linear congruential sequence of state × 214013 + 2531011.
#include <gtest/gtest.h>

#include "platform/random.h"

TEST(PlatformRandom, FollowsTheSequenceOfItsSeed)
{
    platform_srand(1);
    EXPECT_EQ(platform_rand(), 41);
    EXPECT_EQ(platform_rand(), 18467);
    EXPECT_EQ(platform_rand(), 6334);
    platform_srand(0);
    EXPECT_EQ(platform_rand(), 38);
    EXPECT_EQ(platform_rand(), 7719);
    platform_srand(0xFFFFFFFFu);  // the state wraps instead of overflowing
    uint32_t state = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(platform_rand(), static_cast<int32_t>((state >> 16) & 0x7FFF));
}
