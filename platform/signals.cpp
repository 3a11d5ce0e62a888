// Signal masks over POSIX.
#include "platform/signals.h"

#include <csignal>

// Adds SIGTERM to the signals already blocked; nothing here unblocks it.
void hold_termination_signal()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, nullptr);
}
