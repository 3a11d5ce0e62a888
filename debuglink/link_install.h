// The one call that connects the debugger link to the host and the engine of scriptrun-debug.
#pragma once

void install_debugger_link();
