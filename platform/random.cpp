// The seeded pseudo-random generator: one 32-bit state for the whole process, stepped with
// unsigned wrap-around so that the sequence is the same on every platform.
#include "platform/random.h"

namespace {

uint32_t random_state = 1;

}  // namespace

void platform_srand(uint32_t seed) { random_state = seed; }

int32_t platform_rand()
{
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int32_t>((random_state >> 16) & 0x7FFF);
}
