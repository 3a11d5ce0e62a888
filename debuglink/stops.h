// Stops: the stop hook before every stop-point Operation, the commands a stop serves until
// the debugger says how to go on, and breakpoint conditions.
#pragma once

// Fills in the engine's stop hook.
void install_stop_hook();
