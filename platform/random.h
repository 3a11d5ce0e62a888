// The seeded pseudo-random generator that scripts share: the linear congruential sequence
// state = state × 214013 + 2531011, each value (state >> 16) & 0x7FFF, one state per process.
#pragma once
#include <cstdint>

constexpr int32_t PLATFORM_RAND_MAX = 0x7FFF;

// Starts the sequence again from seed.
void platform_srand(uint32_t seed);
// The next value of the sequence, 0 to PLATFORM_RAND_MAX; the state starts at 1 unseeded.
int32_t platform_rand();
