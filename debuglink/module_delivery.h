// Module delivery: the debugger is asked for every module before its file is read, and
// answers with its source text or compiled image (or "&&&&": use the file) and its lists of
// trace points, breakpoints and breakpoint conditions, which the stop commands replace later.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debuglink/debug_evaluation.h"
#include "engine/values/handle_list.h"

struct TracePoint {
    int16_t line;
    std::string label;
};
struct BreakCondition {
    int16_t line;  // 0 for a condition that did not compile: it never matches
    DebugStatements code;
};
struct ModuleLists {
    std::vector<int16_t> breakpoints;
    std::vector<TracePoint> trace_points;
    std::vector<BreakCondition> conditions;
};
constexpr int MODULE_LIST_SLOTS = 256;
extern ModuleLists module_lists[MODULE_LIST_SLOTS];

// The list texts: breakpoint lines each followed by ':'; trace points "line:label;" and
// conditions "line:expression;", each entry followed by one skipped byte. A text longer
// than a list can count ends the link.
void parse_breakpoint_lines(const std::string& text, ModuleLists* lists);
void parse_trace_points(const std::string& text, ModuleLists* lists);
void parse_break_conditions(const std::string& text, int module, ModuleLists* lists);

// The module number whose path equals path, both compared with '\' read as '/'; -1.
int find_module_by_path(const std::string& path);
// A module path in the form paths are compared in.
std::string normal_module_path(const std::string& path);

// Asks for module loading_module and compiles or places what the debugger delivers into
// statements. False when nothing was delivered (the file is read then).
bool fetch_module_from_debugger(HandleList* statements);
