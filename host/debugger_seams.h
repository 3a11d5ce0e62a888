// The places where the host of scriptrun-debug hands over to the debugger link, which fills
// these in before the run starts. scriptrun has none of them.
#pragma once

#include "engine/values/handle_list.h"

#if SCRIPTRUN_DEBUGGER

struct HostDebuggerSeams {
    // Right after the configuration is read, when the client's address is known: the call
    // back to the client's debugger.
    void (*call_back)();
    // Module loading_module from the debugger into statements; false: read its file.
    bool (*fetch_module)(HandleList* statements);
    // The end of a CGI run: the end message, then the link is closed.
    void (*end_run)();
    // A fatal error: the link is closed without the end message.
    void (*close_link)();
};
extern HostDebuggerSeams host_debugger_seams;

#endif
