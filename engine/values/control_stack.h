// The control stack: frames of loops, calls, catch points and switches, addressed by index
// since the array moves when it grows, and the signals that travel to them.
#pragma once
#include <cstdint>

enum ControlKind : uint8_t {
    CONTROL_LOOP = 1,
    CONTROL_CALL = 2,
    CONTROL_CATCH = 3,
    CONTROL_SWITCH = 4,
};

constexpr uint32_t BREAK_SIGNAL = 0x408F0000;
constexpr uint32_t CONTINUE_SIGNAL = 0x407F0000;
constexpr uint32_t RETURN_NONE_SIGNAL = 0x406F0000;
inline bool is_signal(uint32_t value) { return (value >> 24) == 0x40; }

struct ControlFrame {
    uint8_t kind;
};

struct ControlStack {
    ControlFrame* frames;
    int32_t depth;
    int32_t capacity;
    bool owned;
};
extern ControlStack control_stack;

// Grows the frames array by one step (raises 1400 when it cannot).
void grow_control_stack();
// Pushes a frame of the given kind and returns its index; the handler sets the depth back
// to that index on every way out.
inline int32_t push_control_frame(uint8_t kind)
{
    int32_t d = control_stack.depth;
    if (d == control_stack.capacity)
        grow_control_stack();
    control_stack.frames[d].kind = kind;
    control_stack.depth = d + 1;
    return d;
}
inline void drop_control_frames(int32_t depth) { control_stack.depth = depth; }
// Frame 0 as the host's catch point, with nothing above it.
void arm_host_catch_point();

enum JumpKind { JUMP_BREAK, JUMP_CONTINUE, JUMP_RETURN, JUMP_THROW };
// The frame a jump of this kind lands on, searched from the top; raises 2070, 2075, 2080
// or 2065 when there is none.
int32_t find_jump_target(JumpKind kind);
// The innermost catch point (kind 3), or -1.
int32_t find_catch_frame();
// Throws the jump to frame target; does not return.
[[noreturn]] void jump_to_frame(int32_t target, uint32_t value);
