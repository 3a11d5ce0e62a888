// The locals stack and the frame and block state of the running code.
#include "engine/run/scopes.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "engine/values/owned_array.h"

namespace {
constexpr int32_t LOCALS_STEP = buffer_size(512, 4);
VarSlot initial_locals[LOCALS_STEP];
}  // namespace

LocalStack locals = {initial_locals, 0, LOCALS_STEP, false};
int32_t frame_base = 0;
int32_t block_depth = 0;
int32_t block_base = 0;
int32_t current_param_count = 0;
int32_t current_local_count = 0;
int32_t call_depth = 0;

void grow_locals(int32_t n)
{
    int64_t capacity = static_cast<int64_t>(locals.capacity) + locals.top + n + LOCALS_STEP;
    if (capacity > 0x7FFFFFF)
        raise_eval_error(ERR_NO_MEMORY);
    move_owned_array(locals.slots, locals.top + 1, capacity, locals.owned);
    locals.capacity = static_cast<int32_t>(capacity);
}

void pop_locals_from_top(int32_t first)
{
    if (first < 1)
        first = 1;
    // Each slot leaves the stack before its value goes, so that a value freed here never
    // sits in a slot that something else can still read.
    while (locals.top >= first) {
        ValueHandle value = locals.slots[locals.top].value;
        locals.top--;
        release_value(value);
    }
}

void reset_locals()
{
    locals.top = 0;
    frame_base = 0;
    block_depth = 0;
    block_base = 0;
    current_param_count = 0;
    current_local_count = 0;
    call_depth = 0;
}
