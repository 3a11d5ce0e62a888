// The debugger's call stack (one entry per active script call, entry 0 for the top level),
// the step state that stops and calls share, and the trace messages of traced functions.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/values/value_cells.h"

struct DebugCallFrame {
    int module;
    uint16_t line;       // where this frame is: the call it is making, or the stop position
    uint16_t column;
    uint32_t function_name;  // the name it was called through, NO_DEBUG_NAME for none
    // The scope an E command naming this frame evaluates in.
    int32_t locals_top;
    int32_t frame_base;
    int32_t block_depth;
};
extern std::vector<DebugCallFrame> debug_call_stack;  // back() is the top entry

struct StepState {
    bool step_mode = false;        // stop at every stop point
    bool continue_chosen = false;
    bool step_into = false;
    bool step_out_pending = false;
    ValueHandle step_out_target = 0;  // a Function
    ValueHandle current_function = 0;
};
extern StepState step_state;

// Entry 0 alone, cleared.
void reset_debug_call_stack();
// Records the running scope (locals top, frame base, block depth) into entry.
void capture_scope(DebugCallFrame* entry);
// The text of a frame's function name ("" for none).
const char* frame_function_name(const DebugCallFrame& frame);
// Fills in the engine's call hooks.
void install_call_hooks();
