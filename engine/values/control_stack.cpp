// Control frames and the search for the frame that a break, continue, return or throw
// lands on. The jump itself is a C++ exception caught only by the frame it names.
#include "engine/values/control_stack.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "engine/values/owned_array.h"

namespace {
// Holds the frames that jumps can land on and picks the landing frame by scanning from the top
// down. A jump first gets an index from find_jump_target or find_catch_frame, then jump_to_frame
// throws that index with a value. Frames start in a static array and move when it grows, so
// callers keep indexes, not pointers.
constexpr int CONTROL_STEP = buffer_size(256, 4);
ControlFrame initial_frames[CONTROL_STEP];
}  // namespace

ControlStack control_stack = {initial_frames, 0, CONTROL_STEP, false};

void grow_control_stack()
{
    int32_t capacity = control_stack.capacity + CONTROL_STEP;
    move_owned_array(control_stack.frames, control_stack.depth, capacity, control_stack.owned);
    control_stack.capacity = capacity;
}

void arm_host_catch_point()
{
    // Slot 0 is written directly instead of pushed, so this works at whatever depth an aborted run
    // left behind.
    control_stack.frames[0].kind = CONTROL_CATCH;
    control_stack.depth = 1;
}

int32_t find_jump_target(JumpKind kind)
{
    // A call frame bars break and continue but not throw: with LOOP at 0 and CALL at 1, break
    // raises at 1 and never reaches the loop. Return passes over loops and switches, so CALL,
    // LOOP, SWITCH gives 0.
    for (int32_t i = control_stack.depth - 1; i >= 0; i--) {
        uint8_t k = control_stack.frames[i].kind;
        switch (kind) {
        case JUMP_BREAK:
            if (k == CONTROL_LOOP || k == CONTROL_CATCH || k == CONTROL_SWITCH)
                return i;
            if (k == CONTROL_CALL)
                raise_eval_error(ERR_BREAK_OUTSIDE_LOOP);
            break;
        case JUMP_CONTINUE:
            if (k == CONTROL_LOOP || k == CONTROL_CATCH)
                return i;
            if (k == CONTROL_CALL)
                raise_eval_error(ERR_CONTINUE_OUTSIDE_LOOP);
            break;
        case JUMP_RETURN:
            if (k == CONTROL_CALL || k == CONTROL_CATCH)
                return i;
            break;
        case JUMP_THROW:
            if (k == CONTROL_CATCH)
                return i;
            break;
        }
    }
    switch (kind) {
    case JUMP_BREAK: raise_eval_error(ERR_BREAK_OUTSIDE_LOOP);
    case JUMP_CONTINUE: raise_eval_error(ERR_CONTINUE_OUTSIDE_LOOP);
    case JUMP_RETURN: raise_eval_error(ERR_RETURN_OUTSIDE_FUNCTION);
    case JUMP_THROW: break;
    }
    // Only a throw gets here, since the other three cases raise above.
    raise_eval_error(ERR_THROW_NOT_CAUGHT);
}

int32_t find_catch_frame()
{
    for (int32_t i = control_stack.depth - 1; i >= 0; i--)
        if (control_stack.frames[i].kind == CONTROL_CATCH)
            return i;
    return -1;
}

void jump_to_frame(int32_t target, uint32_t value)
{
    throw ScriptJump{target, value};
}
