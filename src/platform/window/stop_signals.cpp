// The stop signals: SIGTERM, SIGINT and SIGHUP end the program at its next
// look at its input, the game in progress kept in the journal.
#include <sys/prctl.h>
#include <unistd.h>

#include <pthread.h>

#include "platform/machine/control.h"
#include "platform/window/window.h"

// SIGTERM or SIGINT: the program ends at the next look at its input.
volatile std::sig_atomic_t stopSignal = 0;
// While the fatal message box is up, a signal ends the program at once.
volatile std::sig_atomic_t messageBoxUp = 0;

namespace {

extern "C" void onStopSignal(int signal)
{
    if (messageBoxUp) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    stopSignal = signal;
}

// SDL shows its message box from a process of its own: made while the box is
// up, that process ends when this one does, whatever ends it.
extern "C" void inForkedChild()
{
    if (messageBoxUp) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1)
            _exit(1);
    }
}

}  // namespace

void catchStopSignals()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, onStopSignal);
    pthread_atfork(nullptr, nullptr, inForkedChild);
}

void endOnStopSignal()
{
    if (stopSignal)
        leaveProgram();
}

// After the window is closed: SIGTERM and SIGINT end as the signal would.
int endStatus(int status)
{
    if (stopSignal) {
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
    }
    return status;
}
