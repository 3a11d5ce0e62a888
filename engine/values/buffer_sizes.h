// The choice between a first buffer's or growth step's normal size and the size of the
// small-buffers test build, which shrinks them so that the growth paths run under the
// ordinary tests. Only sizes that the output cannot show go through it; limits stay as
// they are in both builds.
#pragma once
#include <cstdint>

#ifndef SCRIPTRUN_SMALL_BUFFERS
#define SCRIPTRUN_SMALL_BUFFERS 0
#endif

// normal in the program, small in the small-buffers build.
constexpr int32_t buffer_size(int32_t normal, int32_t small)
{
    return SCRIPTRUN_SMALL_BUFFERS ? small : normal;
}
