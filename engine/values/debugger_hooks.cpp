// The debugger hooks before (and unless) the debugger link opens: nothing is attached.
#include "engine/values/debugger_hooks.h"

#if SCRIPTRUN_DEBUGGER

const DebugCallSite* next_call_site = nullptr;
DebuggerHooks debugger_hooks = {};
bool debugger_attached = false;
bool debug_eval_mode = false;

#endif
