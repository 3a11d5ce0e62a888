// The bound on the C stack that evaluation uses. Script calls, every Operation, nested
// literals and texts compiled at run time check it, so that code nested deeper than the
// stack holds ends in error 1400 instead of a crash.
#pragma once
#include <cstdint>

// The lowest stack addresses allowed. Script calls and texts compiled at run time stop at
// half of the stack limit below the marked start; Operations and literals a sixteenth of
// that further down, so that endless recursion always ends at a call, whatever the frames
// of the build. Until the start is marked both lie above every address, so that the first
// check marks it.
extern uintptr_t call_stack_floor;
extern uintptr_t evaluation_stack_floor;

// Marks the start of the C stack that the depth is measured from, and sets the floors from
// it; the host calls it before it runs code.
void mark_stack_start();

// The slow side of the checks: marks the start when it was not marked, else raises 1400.
// The rest of the stack is the margin for the frames of one handler and what it calls
// below the last check, and for the raise and its unwinding.
void pass_stack_floor();

// The caller's stack pointer. Read from the register where the target is known, since
// taking the frame address makes the caller keep a frame pointer, which costs more than
// the compare on the evaluator's every call.
inline uintptr_t stack_address()
{
    uintptr_t here;
#if defined(__x86_64__)
    asm("mov %%rsp, %0" : "=r"(here));
#elif defined(__aarch64__)
    asm("mov %0, sp" : "=r"(here));
#else
    here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
    return here;
}

// Raises 1400 when the caller's frame lies below the floor: one compare on the way in.
inline void check_stack_floor(uintptr_t floor)
{
    if (__builtin_expect(stack_address() < floor, 0))
        pass_stack_floor();
}

// The check of script calls and of texts compiled at run time.
inline void check_stack_depth() { check_stack_floor(call_stack_floor); }

// The check of Operations and nested literals.
inline void check_evaluation_depth() { check_stack_floor(evaluation_stack_floor); }
