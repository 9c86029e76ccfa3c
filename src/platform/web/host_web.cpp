// The web host's functions of host.h for input and waiting: events come in
// while the program sleeps, and a game brought back from the journal, or a
// remote guest's stream, is played through the game before the page goes
// live or follows.
#include "platform/host.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

Page page;

void hostVideoTransfer(std::size_t bytes)
{
    if (!replaying())
        page.video.transfer(bytes, now, waitFor);
}

// Events come in while the program sleeps; the pointer read that follows the
// key poll in the same cycle sees what they left in the mouse driver.
void hostPollInput(InputPoll what)
{
    if (replaying()) {
        yieldWhileReplaying();
        if (!replayPollEnds(what))
            return;
        if (following())
            goFollow();
        else
            goLive();
    }
    askingIs(false);
    if (following()) {
        followStream(what);
        return;
    }
    if (what == InputPoll::pointer)
        remotePointerPolled();
    page.journal.polled();
    live().poll(what);
    presentIfDue();
}

void hostWaitForKey()
{
    if (replaying()) {
        yieldWhileReplaying();
        if (!replayWaitEnds())
            return;
        if (following())
            goFollow();
        else
            goLive();
    }
    askingIs(true);
    if (following()) {
        if (followWaitsForKey(remoteKnownUntil()))
            waitFor(50);
        presentIfDue();
        return;
    }
    live().waitForKey();
}

// While a game is brought back, the title's pause is shown as it is, with
// the player's keys left out.
void hostPauseOrKey(int milliseconds)
{
    if (replaying()) {
        present();
        waitFor(milliseconds);
        replayPause(milliseconds);
        return;
    }
    live().pauseOrKey(milliseconds);
}
