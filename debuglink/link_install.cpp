// Fills in the host's seams and the engine's hooks with the debugger link's handlers.
#include "debuglink/link_install.h"

#include <string>

#include "debuglink/call_stack.h"
#include "debuglink/link_framing.h"
#include "debuglink/module_delivery.h"
#include "debuglink/stops.h"
#include "engine/values/debugger_hooks.h"
#include "host/debugger_seams.h"
#include "platform/sockets.h"

namespace {

// The handlers below become the host's seams and the engine's text hook. Connecting resets the
// call stack only when the socket opened, so a run without a debugger skips that.
void call_back()
{
    open_debugger_link();
    if (debug_socket != NO_SOCKET)
        reset_debug_call_stack();
}

void end_run()
{
    if (debug_socket != NO_SOCKET)
        send_end_message();
}

void send_text(char type, const char* text, int32_t length)
{
    std::string payload(1, type);
    // The explicit length lets text hold zero bytes and need no terminator.
    payload.append(text, static_cast<size_t>(length));
    send_payload_unasked(payload);
}

}  // namespace

void install_debugger_link()
{
    host_debugger_seams = {call_back, fetch_module_from_debugger, end_run, close_debug_socket};
    debugger_hooks.send_text = send_text;
    install_stop_hook();
    install_call_hooks();
}
