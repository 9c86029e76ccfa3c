// What the two hosts a person plays on, the window and the page, share: the
// local clock and the text screen (live_host.cpp gives the host's calls for
// them), whether the pointer has moved, and the pace of the video memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/machine/control.h"
#include "platform/script/script_player.h"

// Whether the mouse driver's pointer is not where the picture last drew it
// (shownX, shownY; -1 while it was hidden).
bool pointerMoved(int shownX, int shownY);

// Grab and put run at the speed of the original machine's video memory, so
// that the board's slide is seen.
class VideoPace {
public:
    // Counts a transfer of `bytes`. Short transfers run ahead; a long run of
    // them waits for the video memory: `waitFor(milliseconds)` is called
    // until it is done by `now()`, the milliseconds of a steady clock.
    template <class Now, class WaitFor> void transfer(std::size_t bytes, Now now, WaitFor waitFor)
    {
        if (!mustWait(now(), bytes))
            return;
        for (double left = busyUntil - now(); left > 0; left = busyUntil - now())
            waitFor(left);
    }

private:
    bool mustWait(double now, std::size_t bytes);
    double busyUntil = 0;
};

// A key poll once nobody has played for a while: it sleeps until the time of
// day the game shows changes (nothing else on the screen changes while
// nobody plays), then the game takes a few polls without a wait, as its
// message line goes once it has seen the new time three times.
class IdlePoll {
public:
    // Milliseconds this poll may sleep; 0 for one of the polls after a change.
    double sleepFor();
    // After the sleep: whether the shown time changed meanwhile.
    void slept();

private:
    std::int64_t shownSecond = 0;
    int quickPolls = 0;
};
// The local time of day in milliseconds since midnight. hostClockMilliseconds
// gives it, or the replay's clock while a game is brought back.
std::int64_t localClockMilliseconds();

// A game brought back from the journal (platform/script/journal.h): its
// events played through the game on the script player, on its own clock and
// without waiting, before the host goes live. While it plays the host takes
// no input, shows nothing but the title's pause and plays no sound.
// The replay's clock shows `clock`, the time of day of the game's start, at
// its first input poll, where the events' times begin.
void replayStart(ScriptSource events, std::int64_t clock);
bool replaying();
// At an input poll while replaying: what is due happens. True when the
// journal's game is used up: the replay is over and the host goes live now.
bool replayPollEnds(InputPoll what);
// At a key wait while replaying: the same.
bool replayWaitEnds();
// The title's pause while replaying, on the replay's clock.
void replayPause(int milliseconds);
// Where a journal's times go on once the host goes live: after `earliest`
// (just past its last line), matched to the time of day the journal's clock
// mark gave its game's start (`clockAtBegin`, -1 when it has none).
std::int64_t liveJournalOffset(std::int64_t earliest, std::int64_t clockAtBegin);

// The local date and time as a recording's first line gives it,
// "2026.12.31 13:40:05".
std::string localDate();

class InputRecorder;
// A jump of the game marked in a recording of the session at time `t`: a
// restart as a program start, the end as a game over (a new game is no mark).
void recordJump(InputRecorder& recorder, Jump jump, std::int64_t t);
