// The C stack bound: the start of the stack, the floors below it and the raise at a floor.
#include "engine/run/stack_depth.h"

#include <sys/resource.h>

#include <cstddef>

#include "engine/values/errors.h"

uintptr_t call_stack_floor = UINTPTR_MAX;
uintptr_t evaluation_stack_floor = UINTPTR_MAX;

namespace {

bool stack_marked = false;

// Half of the stack limit (8 MiB when there is none, at most 256 MiB), so that the raise
// and its unwinding have room to spare (sanitizer builds use larger frames).
size_t measure_stack_budget()
{
    rlimit limit{};
    size_t bytes = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = static_cast<size_t>(limit.rlim_cur);
    if (bytes > (256u << 20))
        bytes = 256u << 20;
    return bytes / 2;
}

}  // namespace

void mark_stack_start()
{
    auto start = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    size_t budget = measure_stack_budget();
    size_t evaluation_budget = budget + budget / 16;
    call_stack_floor = start > budget ? start - budget : 0;
    evaluation_stack_floor = start > evaluation_budget ? start - evaluation_budget : 0;
    stack_marked = true;
}

void pass_stack_floor()
{
    if (!stack_marked) {
        mark_stack_start();
        return;
    }
    raise_eval_error(ERR_NO_MEMORY);
}
