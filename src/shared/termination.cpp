#include "shared/termination.h"

#include <csignal>

static volatile sig_atomic_t requested = 0;
static volatile sig_atomic_t reportUp = 0;

static void onTermination(int sig)
{
    if (!requested && !reportUp) {
        requested = 1;
        return;
    }
    // Blocked while this handler runs, the signal ends the process as
    // soon as it returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

void catchUnlessIgnored(int sig, void (*handler)(int))
{
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The signal is only noted; what it interrupts (a read of the X
    // connection while SDL starts, say) carries on.
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void catchTerminationSignals()
{
    catchUnlessIgnored(SIGINT, onTermination);
    catchUnlessIgnored(SIGTERM, onTermination);
}

bool terminationRequested()
{
    return requested != 0;
}

void endOnNextTerminationSignal()
{
    reportUp = 1;
}
