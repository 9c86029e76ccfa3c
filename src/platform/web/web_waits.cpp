// The waits that give the browser its turn, so that the page stays
// responsive and costs next to nothing while the game waits for input, and
// the page's live session.
#include <algorithm>

#include "platform/machine/keyboard.h"
#include "platform/web/web_host.h"

EM_JS(void, webWait, (int ms),
      { Asyncify.handleSleep(function(wakeUp) { Module.chess.waitForEvent(ms, wakeUp); }); });
// The game polls for input and nothing is pending (the page counts these, so
// that a test knows when the game has taken in all it was given).
EM_JS(void, webIdle, (), { Module.chess.idle(); });
// Ends a wait at once (an input event came).
EM_JS(void, webWake, (), { Module.chess.wake(); });

namespace {

// While a game is brought back, the page gets its turn this often.
constexpr double replayYieldMilliseconds = 100;

}  // namespace

void waitFor(double milliseconds)
{
    const double deadline = now() + milliseconds;
    const unsigned events = page.events;
    for (;;) {
        presentIfDue();
        const double left = deadline - now();
        if (left <= 0)
            return;
        double wait = left;
        if (presentDue())
            wait = std::min(wait, page.lastPresent + refreshMilliseconds - now());
        webWait(std::max(1, static_cast<int>(wait + 0.999)));
        if (page.events != events) {
            live().inputNow();
            presentIfDue();
            return;
        }
    }
}

void idlePoll()
{
    if (programView().waitingForInput)
        webIdle();
}

void inputCame()
{
    ++page.events;
    page.teller.changed();
    webWake();
}

void yieldWhileReplaying()
{
    if (now() - page.lastYield > replayYieldMilliseconds) {
        webWait(1);
        page.lastYield = now();
    }
}

LiveSession& live()
{
    static LiveSession session({
        .now = now,
        .timeOfDay = hostClockMilliseconds,
        .wait = waitFor,
        .record =
            [](const LiveSession::Event& event, std::int64_t t) {
                if (page.journal.recording())
                    event(page.journal, t);
            },
        .inputCame =
            [] {
                const bool came = page.events != page.eventsSeen || keyWaiting();
                page.eventsSeen = page.events;
                return came;
            },
        .keyWaiting = keyWaiting,
        .settledStep = settledStep,
        .nothingPending = idlePoll,
        .idleSleep = {},
        .noSleep = {},
    });
    return session;
}
