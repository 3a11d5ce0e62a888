// A stop reports the call stack ("S") and the position ("B"), then serves the debugger's
// commands: list replacements (B, b, T), evaluations in a chosen frame (E) and, last, STEP
// with how to go on. A link failure anywhere in a stop raises 1850 at the stopped Operation.
#include "debuglink/stops.h"

#include <cstdio>
#include <string>

#include "debuglink/call_stack.h"
#include "debuglink/debug_evaluation.h"
#include "debuglink/link_framing.h"
#include "debuglink/module_delivery.h"
#include "engine/run/comparison_operators.h"
#include "engine/run/scopes.h"
#include "engine/values/debugger_hooks.h"
#include "engine/values/errors.h"
#include "engine/values/global_variables.h"
#include "host/module_table.h"
#include "platform/clock.h"

namespace {

constexpr uint64_t COMMAND_FRAME_LIMIT = 1u << 20;

const char FORMAT_REPLY[] = "#\x8E\xAE\x82\xCC\x83t\x83H\x81[\x83}\x83" "b\x83g\x95s\x90\xB3(";
const char NO_FRAME_REPLY[] = "#\x8C\xC4\x82\xD1\x8Fo\x82\xB5\x97\x9A\x97\xF0\x82\xCC\x8Ew\x92\xE8\x95s\x90\xB3";

// The module, line and column of the stopped Operation, put back after a stop has evaluated.
struct RunningPosition {
    int module = running_module;
    uint32_t position = running_position;
    void restore() const
    {
        running_module = module;
        running_position = position;
    }
};

bool has_breakpoint(int module, uint16_t line)
{
    for (int16_t l : module_lists[module].breakpoints)
        if (static_cast<uint16_t>(l) == line)
            return true;
    return false;
}

// The first condition of the line, run in the current scope; a failing one is reported and
// counts as false.
bool check_break_condition(int module, uint16_t line)
{
    for (const BreakCondition& condition : module_lists[module].conditions) {
        if (condition.line == 0 || static_cast<uint16_t>(condition.line) != line)
            continue;
        ValueHandle last;
        DebugOutcome outcome = run_debug_statements(condition.code, &last);
        if (!outcome.ok) {
            send_eval_result('#', "EVAL", outcome.error, false);
            free_if_unreferenced(outcome.error);
            return false;
        }
        bool truth = is_truthy(last) != 0;
        release_value(last);
        return truth;
    }
    return false;
}

std::string call_stack_payload()
{
    std::string payload = "S";
    for (size_t i = 1; i < debug_call_stack.size(); i++) {
        const DebugCallFrame& f = debug_call_stack[i];
        if (i > 1)
            payload += ';';
        payload += std::string(module_path(f.module)) + ":" + frame_function_name(f) + ":" +
                   std::to_string(f.line) + ":" + std::to_string(f.column);
    }
    return payload;
}

// B, b and T: path ':' list; a path that names no module changes nothing.
void replace_list(const std::string& command)
{
    size_t colon = command.find(':', 1);
    int module = find_module_by_path(command.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
    if (module < 0)
        return;
    std::string text = colon == std::string::npos ? "" : command.substr(colon + 1);
    ModuleLists& lists = module_lists[module];
    switch (command[0]) {
    case 'B':
        if (text.empty())
            lists.breakpoints.clear();
        else
            parse_breakpoint_lines(text, &lists);
        break;
    case 'b':
        if (text.empty())
            lists.conditions.clear();
        else
            parse_break_conditions(text, module, &lists);
        break;
    default:
        if (text.empty())
            lists.trace_points.clear();
        else
            parse_trace_points(text, &lists);
        break;
    }
}

// The scope of a chosen frame for an evaluation: its locals top, frame base and block depth;
// globals the evaluation creates are dropped when it ends.
struct FrameScope {
    int32_t top = locals.top;
    int32_t base = frame_base;
    int32_t depth = block_depth;
    int32_t last_global = globals.last;
    explicit FrameScope(const DebugCallFrame& frame)
    {
        locals.top = frame.locals_top;
        frame_base = frame.frame_base;
        block_depth = frame.block_depth;
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
    ~FrameScope()
    {
        locals.top = top;
        frame_base = base;
        block_depth = depth;
        drop_globals_after(last_global);
    }
};

// E path ':' function ':' n ':' rest ';' expression: evaluated in the innermost frame of that
// function of that module; entry 0 is never chosen.
void evaluate_in_frame(const std::string& command)
{
    size_t semicolon = command.find(';');
    size_t c1 = command.find(':', 1);
    size_t c2 = c1 == std::string::npos ? c1 : command.find(':', c1 + 1);
    size_t c3 = c2 == std::string::npos ? c2 : command.find(':', c2 + 1);
    if (semicolon == std::string::npos || c3 == std::string::npos || c3 > semicolon) {
        debug_send_payload(FORMAT_REPLY + command + ")");
        return;
    }
    std::string path = normal_module_path(command.substr(1, c1 - 1));
    std::string function = command.substr(c1 + 1, c2 - c1 - 1);
    const DebugCallFrame* chosen = nullptr;
    for (size_t i = debug_call_stack.size() - 1; i >= 1 && !chosen; i--) {
        const DebugCallFrame& f = debug_call_stack[i];
        if (normal_module_path(module_path(f.module)) == path && function == frame_function_name(f))
            chosen = &f;
    }
    if (!chosen) {
        debug_send_payload(NO_FRAME_REPLY);
        return;
    }
    std::string expression = command.substr(semicolon + 1);
    const char* step = "EVAL";
    FrameScope scope(*chosen);
    {
        DebugStatements statements;
        DebugOutcome outcome = compile_debug_text(expression.data(), chosen->module, &statements);
        ValueHandle last = VALUE_UNDEFINED;
        if (!outcome.ok)
            step = "PARSE";
        else
            outcome = run_debug_statements(statements, &last);
        if (!outcome.ok) {
            send_eval_result('#', step, outcome.error, true);
            free_if_unreferenced(outcome.error);
        } else {
            struct Release {
                ValueHandle value;
                ~Release() { release_value(value); }
            } release{last};
            send_eval_result('=', step, last, true);
        }
    }
}

// Reports the stop and serves commands until STEP; returns the character after "STEP".
char serve_stop(int module, uint32_t position)
{
    DebugCallFrame& top = debug_call_stack.back();
    top.module = module;
    top.line = static_cast<uint16_t>(position & 0xFFFF);
    top.column = static_cast<uint16_t>(position >> 16);
    capture_scope(&top);
    debug_send_payload(call_stack_payload());
    sleep_milliseconds(2);
    char where[64];
    std::snprintf(where, sizeof where, ":%d:%d", static_cast<int>(position >> 16), static_cast<int>(position & 0xFFFF));
    debug_send_payload("B" + std::string(module_path(module)) + where);
    for (;;) {
        std::string command = debug_receive_frame(STOP_POLL_MS, COMMAND_FRAME_LIMIT);
        if (command.size() == 5 && command.compare(0, 4, "STEP") == 0)
            return command[4];
        if (command.empty())
            continue;
        switch (command[0]) {
        case 'B':
        case 'b':
        case 'T': replace_list(command); break;
        case 'E': evaluate_in_frame(command); break;
        default: break;
        }
    }
}

void stop_point(uint8_t* operation)
{
    int module = operation[1] & 0x7F;
    RunningPosition stopped;
    StepState& s = step_state;
    if (!s.step_mode) {
        auto line = static_cast<uint16_t>(stopped.position & 0xFFFF);
        bool stop = has_breakpoint(module, line) || check_break_condition(module, line);
        stopped.restore();
        if (!stop || !debugger_attached)
            return;
        s.step_mode = true;
        s.continue_chosen = false;
    }
    char how;
    try {
        how = serve_stop(module, stopped.position);
    } catch (const LinkFailure&) {
        stopped.restore();
        raise_eval_error(ERR_DEBUG_LINK_FAILED);
    }
    stopped.restore();
    switch (how) {
    case '0':
        send_end_message();
        raise_eval_error(ERR_DEBUGGER_ENDED_RUN);
    case '1':
        s.step_mode = s.step_into = s.step_out_pending = false;
        s.continue_chosen = true;
        break;
    case '2':
        s.step_into = true;
        s.step_out_pending = false;
        break;
    case '3':
        s.step_into = s.step_out_pending = false;
        break;
    case '4':
        s.step_out_target = s.current_function;
        s.step_mode = s.step_into = false;
        s.step_out_pending = true;
        break;
    default: break;
    }
}

}  // namespace

void install_stop_hook() { debugger_hooks.stop_point = stop_point; }
