// A remote game's guest keeps no journal of its own: the page keeps the
// host's stream, and the game it has so far is played back, then followed
// as the stream goes on.
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

void followHost(const GameInProgress& game)
{
    page.clockAtBegin = game.clockAtBegin;
    replayThenFollow();
    ScriptSource kept;
    if (game.found)
        kept = gameInProgressEvents(page.lastJournal, game);
    replayStart(remoteStream(std::move(kept)),
                game.clockAtBegin >= 0 ? game.clockAtBegin : localClockMilliseconds());
    page.lastYield = now();
}

// A guest's replay of the game it kept is used up: from here it follows the
// host's stream as it comes, drawing and sounding as a live page does.
void goFollow()
{
    page.eventsSeen = page.events;
    live().inputNow();
    page.byTouch = webTouchMode() != 0;
    page.mustPresent = true;
}

// An input poll of a guest: what of the stream is due happens; while nothing
// is pending it sleeps as a live page does, until more of the stream comes.
void followStream(InputPoll what)
{
    // A line or the host's heartbeat wakes it.
    while (followWaitsForStream(remoteKnownUntil())) {
        presentIfDue();
        webWait(50);
    }
    const bool nothingPending = followPoll(what, remoteKnownUntil());
    // Caught up with the stream: its words are told, and a move typed here
    // goes to the host click by click, as taps do.
    if (nothingPending)
        settledStep();
    if (what == InputPoll::key) {
        if (!nothingPending || page.events != page.eventsSeen) {
            page.eventsSeen = page.events;
            live().inputNow();
        } else {
            idlePoll();
            waitFor(live().idle() ? 50 : pollWaitMilliseconds);
        }
    }
    presentIfDue();
}
