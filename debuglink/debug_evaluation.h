// Expressions the debugger has compiled and run: an E command's expression and breakpoint
// conditions. Both compile and run in the debugger's evaluation mode, where every raise,
// parse errors included, comes back here as an error value instead of reaching the script.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/values/value_cells.h"

// Compiled statements, each holding the reference the compiler gave it; released with the
// owner.
struct DebugStatements {
    std::vector<ValueHandle> items;
    DebugStatements() = default;
    DebugStatements(DebugStatements&& other) noexcept : items(std::move(other.items)) { other.items.clear(); }
    DebugStatements& operator=(DebugStatements&& other) noexcept;
    DebugStatements(const DebugStatements&) = delete;
    DebugStatements& operator=(const DebugStatements&) = delete;
    ~DebugStatements() { release(); }
    void release();
};

// The outcome of compiling or running in evaluation mode: ok, or the raised error value (a
// temporary the caller disposes of with free_if_unreferenced).
struct DebugOutcome {
    bool ok;
    ValueHandle error;
};

// Compiles text (writable, NUL-ended; its comments blanked) as module `module`'s code with no
// stop points inside.
DebugOutcome compile_debug_text(char* text, int module, DebugStatements* out);
// Runs the statements in order in the current scope; *last gets the last value (undefined
// when there is none), held by the caller's guard.
DebugOutcome run_debug_statements(const DebugStatements& statements, ValueHandle* last);
// The text of a value as the debugger is sent it; false when the value has no text.
bool debug_value_text(ValueHandle value, bool quoted, std::string* out);

// The reply of an evaluation: '=' with the value's text, or '#' with the error ("PARSE" or
// "EVAL" names the step that failed).
void send_eval_result(char kind, const char* step, ValueHandle value, bool at_stop);
