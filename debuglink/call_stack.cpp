// The call hooks: every script call and new pushes an entry and notes where its caller was;
// function-valued Hash members push none. Each call saves the step state at entry, runs its
// callee without stepping on a step over, and puts the state back on every way out, so that
// an unwinding raise or throw leaves the stack, the current function and stepping as they
// were at the call.
#include "debuglink/call_stack.h"

#include <string>

#include "debuglink/debug_evaluation.h"
#include "debuglink/link_framing.h"
#include "debuglink/module_delivery.h"
#include "engine/run/scopes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/name_table.h"

std::vector<DebugCallFrame> debug_call_stack;
StepState step_state;

namespace {

constexpr size_t CALL_STACK_STEP = 512;

// The first trace point of the function's module whose line lies within the function.
int32_t find_trace_label(ValueHandle function)
{
    int module = function_module(function) & 0x7F;
    uint16_t first = function_first_line(function);
    uint16_t last = function_last_line(function);
    const std::vector<TracePoint>& points = module_lists[module].trace_points;
    if (last == 0 || points.empty())
        return -1;
    for (size_t i = 0; i < points.size(); i++)
        if (points[i].line >= first && points[i].line <= last)
            return static_cast<int32_t>(i);
    return -1;
}

// The label found at the call; none when a stop in between replaced the list.
const std::string* trace_label(const DebugCallState* state)
{
    int module = cell_ptr(state->function)[1] & 0x7F;
    const std::vector<TracePoint>& points = module_lists[module].trace_points;
    if (state->label < 0 || static_cast<size_t>(state->label) >= points.size())
        return nullptr;
    return &points[static_cast<size_t>(state->label)].label;
}

std::string quoted_text(ValueHandle value)
{
    std::string text;
    debug_value_text(value, true, &text);  // a value without text shows as nothing
    return text;
}

void enter_call(DebugCallState* state, ValueHandle function, const DebugCallSite* site)
{
    state->kind = site->kind;
    state->function = function;
    state->saved_function = step_state.current_function;
    state->saved_step_mode = step_state.step_mode;
    state->saved_depth = static_cast<int32_t>(debug_call_stack.size()) - 1;
    state->label = find_trace_label(function);
    if (step_state.step_mode && !step_state.step_into)
        step_state.step_mode = false;  // a step over: the callee runs without stepping
    if (state->kind != DEBUG_CALL_ENTRY)
        return;
    step_state.current_function = function;
    DebugCallFrame& caller = debug_call_stack.back();
    caller.module = site->module;
    caller.line = static_cast<uint16_t>(site->position & 0xFFFF);
    caller.column = static_cast<uint16_t>(site->position >> 16);
    capture_scope(&caller);
    if (debug_call_stack.size() == debug_call_stack.capacity())
        debug_call_stack.reserve(debug_call_stack.size() + CALL_STACK_STEP);
    DebugCallFrame callee{site->module, 0, 0, site->name, 0, 0, 0};
    debug_call_stack.push_back(callee);
}

void parameters_bound(DebugCallState* state, int32_t first_slot, int32_t count)
{
    const std::string* label = trace_label(state);
    if (!label)
        return;
    std::string text = "A" + *label + "(";
    for (int32_t i = 0; i < count; i++) {
        const VarSlot& slot = locals.slots[first_slot + i];
        text += i == 0 ? " " : ", ";
        text += name_text(slot.name & VAR_NAME_MASK);
        text += "=" + quoted_text(slot.value);
    }
    text += " )";
    send_payload_unasked(text);
}

void returned(DebugCallState* state, ValueHandle value)
{
    const std::string* label = trace_label(state);
    if (label)
        send_payload_unasked("R" + *label + "( " + quoted_text(value) + " )");
}

void leave_call(DebugCallState* state)
{
    if (state->kind == DEBUG_CALL_ENTRY && state->saved_depth >= 0)
        debug_call_stack.resize(static_cast<size_t>(state->saved_depth) + 1);
    if (!step_state.continue_chosen && !step_state.step_mode)
        step_state.step_mode = state->saved_step_mode;
    if (state->kind == DEBUG_CALL_ENTRY) {
        if (step_state.step_out_pending && step_state.step_out_target == state->function) {
            step_state.step_mode = true;
            step_state.step_out_pending = false;
            step_state.step_out_target = 0;
        }
        step_state.current_function = state->saved_function;
    } else if (step_state.step_out_pending) {
        step_state.step_mode = true;  // the pending step-out stays pending
    }
}

}  // namespace

void reset_debug_call_stack()
{
    debug_call_stack.clear();
    debug_call_stack.reserve(CALL_STACK_STEP);
    debug_call_stack.push_back(DebugCallFrame{0, 0, 0, NO_DEBUG_NAME, 0, 0, 0});
    step_state = StepState{};
}

void capture_scope(DebugCallFrame* entry)
{
    entry->locals_top = locals.top;
    entry->frame_base = frame_base;
    entry->block_depth = block_depth;
}

const char* frame_function_name(const DebugCallFrame& frame)
{
    return frame.function_name == NO_DEBUG_NAME ? "" : name_text(frame.function_name);
}

void install_call_hooks()
{
    debugger_hooks.enter_call = enter_call;
    debugger_hooks.parameters_bound = parameters_bound;
    debugger_hooks.returned = returned;
    debugger_hooks.leave_call = leave_call;
}
