// The locals stack of VarSlots, the current frame and block, and the scope state that every
// receiver of a jump (a loop, a try, a switch, a call) saves when it arms and puts back.
#pragma once
#include <cstdint>

#include "engine/values/global_variables.h"

struct LocalStack {
    VarSlot* slots;   // slot 0 is never used
    int32_t top;      // index of the top slot, 0 when empty
    int32_t capacity;
    bool owned;       // slots is a heap copy
};
extern LocalStack locals;

extern int32_t frame_base;         // first slot of the running function's frame; 0 outside any
extern int32_t block_depth;        // blocks entered and not yet left
extern int32_t block_base;         // first slot of the innermost block
extern int32_t current_param_count;  // of the running script function
extern int32_t current_local_count;  // its hoisted locals
extern int32_t call_depth;         // script calls under way

// A hoisted local that has the name of a parameter keeps a name word that no lookup matches
// (bits 24-27 set above the 24-bit id), so that it never hides the parameter.
constexpr uint32_t SHADOWED_LOCAL_MARK = 0x0F000000u;

struct ScopeState {
    int32_t locals_top;
    int32_t frame_base;
    int32_t block_depth;
    int32_t block_base;
    int32_t param_count;
    int32_t local_count;
    int32_t call_depth;
};

inline ScopeState save_scope_state()
{
    return ScopeState{locals.top, frame_base, block_depth, block_base, current_param_count,
                      current_local_count, call_depth};
}
// Grows the stack to hold n more slots above the top (raises 1400 when it cannot).
void grow_locals(int32_t n);
// Ensures room for n more slots above the top (raises 1400 when the stack cannot grow).
inline void reserve_locals(int32_t n)
{
    if (locals.top + n >= locals.capacity)
        grow_locals(n);
}
// Pushes {name, value}; the slot takes over the reference the caller holds on value.
inline int32_t push_local(uint32_t name, ValueHandle value)
{
    if (locals.top + 1 >= locals.capacity)
        reserve_locals(1);
    int32_t i = ++locals.top;
    locals.slots[i] = VarSlot{name, value};
    return i;
}
// The popping of pop_locals_to once it knows there is a slot to pop.
void pop_locals_from_top(int32_t first);
// Pops the slots from the top down to first (first itself included; slot 0 never), releasing
// their values.
inline void pop_locals_to(int32_t first)
{
    if (locals.top >= first && locals.top > 0)
        pop_locals_from_top(first);
}
// Pops the locals above the saved top (releasing their values) and puts the rest back.
inline void restore_scope_state(const ScopeState& state)
{
    pop_locals_to(state.locals_top + 1);
    frame_base = state.frame_base;
    block_depth = state.block_depth;
    block_base = state.block_base;
    current_param_count = state.param_count;
    current_local_count = state.local_count;
    call_depth = state.call_depth;
}
// Empties the stack and the frame state (tests and the start of a run).
void reset_locals();
