// The debugger seams of the host before (and unless) the debugger link is installed.
#include "host/debugger_seams.h"

#if SCRIPTRUN_DEBUGGER

namespace {
void no_call_back() {}
bool no_fetch(HandleList*) { return false; }
void no_end() {}
}  // namespace

HostDebuggerSeams host_debugger_seams = {no_call_back, no_fetch, no_end, no_end};

#endif
