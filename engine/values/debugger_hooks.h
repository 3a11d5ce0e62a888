// What the engine of scriptrun-debug tells the debugger link, which fills these hooks in when
// its connection opens. In scriptrun (SCRIPTRUN_DEBUGGER 0) none of this exists: the engine's
// hooks compile to nothing.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

#if SCRIPTRUN_DEBUGGER

// Where a script call was made: what the debugger's call stack records for it. call_function
// and new set next_call_site just before the call, which takes it at once; calls made
// without one (forEach and sort callbacks) get no entry.
enum DebugCallKind : uint8_t {
    DEBUG_CALL_ENTRY = 1,   // a call or new: an entry of its own on the debugger's stack
    DEBUG_CALL_MEMBER = 2,  // a function-valued Hash member: traced and stepped, no entry
};
struct DebugCallSite {
    DebugCallKind kind;
    uint32_t name;  // the name the function was reached through, NO_DEBUG_NAME when none
    int module;
    uint32_t position;
};
constexpr uint32_t NO_DEBUG_NAME = 0xFFFFFFFFu;
extern const DebugCallSite* next_call_site;

// The debugger's bookkeeping of one script call, kept by the callee's frame.
struct DebugCallState {
    DebugCallKind kind;
    bool active;
    bool saved_step_mode;
    ValueHandle function;
    ValueHandle saved_function;
    int32_t saved_depth;
    int32_t label;  // trace-point entry of the function, -1 when it is not traced
};

struct DebuggerHooks {
    // Sends a message of the given type ('D' diagnostic, 'L' / 'E' console) with its text.
    void (*send_text)(char type, const char* text, int32_t length);
    // Runs before every stop-point Operation: breakpoints, conditions, stepping, the stop.
    void (*stop_point)(uint8_t* operation);
    // Before the parameters of a call are bound; after they are bound (first the slot of the
    // first parameter, count parameters); on a return with a value; on every way out.
    void (*enter_call)(DebugCallState* state, ValueHandle function, const DebugCallSite* site);
    void (*parameters_bound)(DebugCallState* state, int32_t first_slot, int32_t count);
    void (*returned)(DebugCallState* state, ValueHandle value);
    void (*leave_call)(DebugCallState* state);
};
extern DebuggerHooks debugger_hooks;

// Set while the link is open: every hook above is then called.
extern bool debugger_attached;
// Set while the debugger compiles or evaluates an expression or a breakpoint condition:
// every raise, a parse error included, throws DebugEvalTrap to the debugger instead.
extern bool debug_eval_mode;
struct DebugEvalTrap {
    ValueHandle error;
};

// The debugger's bookkeeping of one script call for every way out of it, an unwinding raise
// or throw included, so that its call stack, current function and step state come back.
class DebuggerCallScope {
public:
    explicit DebuggerCallScope(ValueHandle function)
    {
        const DebugCallSite* site = next_call_site;
        next_call_site = nullptr;
        state_.active = debugger_attached && site != nullptr;
        if (state_.active)
            debugger_hooks.enter_call(&state_, function, site);
    }
    DebuggerCallScope(const DebuggerCallScope&) = delete;
    DebuggerCallScope& operator=(const DebuggerCallScope&) = delete;
    ~DebuggerCallScope()
    {
        if (state_.active && debugger_attached)
            debugger_hooks.leave_call(&state_);
    }
    void parameters_bound(int32_t first_slot, int32_t count)
    {
        if (state_.active && debugger_attached)
            debugger_hooks.parameters_bound(&state_, first_slot, count);
    }
    void returned(ValueHandle value)
    {
        if (state_.active && debugger_attached)
            debugger_hooks.returned(&state_, value);
    }

private:
    DebugCallState state_{};
};

#endif
