// The stop signals: SIGTERM, SIGINT and SIGHUP end the program at its next
// look at its input, the game in progress kept in the journal. They are
// taken by a thread of their own (blocked in every other), which wakes the
// main thread's wait for events at once.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <pthread.h>

#include <thread>

#include "platform/machine/control.h"
#include "platform/window/window.h"

// SIGTERM or SIGINT: the program ends at the next look at its input.
volatile std::sig_atomic_t stopSignal = 0;
// While the fatal message box is up, a signal ends the program at once.
volatile std::sig_atomic_t messageBoxUp = 0;

namespace {

sigset_t stopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, signal);
    return stops;
}

// Ends the program as the signal would.
[[noreturn]] void dieOf(int signal)
{
    std::signal(signal, SIG_DFL);
    const sigset_t stops = stopSignals();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    std::raise(signal);
    _exit(128 + signal);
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
    // Before any other thread, which takes the mask with it.
    const sigset_t stops = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        for (;;) {
            int signal = 0;
            if (sigwait(&stops, &signal) != 0)
                continue;
            if (messageBoxUp)
                dieOf(signal);
            stopSignal = signal;
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);  // a no-op before SDL is up; the flag is seen all the same
        }
    }).detach();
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
    if (stopSignal)
        dieOf(stopSignal);
    return status;
}
