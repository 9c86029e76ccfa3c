// What the window and the page share of a live session's time, with the
// clocks passed in so that it is the same code on both hosts and in the tests:
// the journal's clock, the idle poll's sleep and the video memory's pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// A key poll with nothing pending sleeps until an event comes, but no longer
// than this (a browser's timer cannot wait less once timers nest); after
// idleAfterMilliseconds without input it sleeps as IdlePoll says. An event
// ends the sleep at once, so input is not delayed.
constexpr int pollWaitMilliseconds = 4;
constexpr int idleAfterMilliseconds = 1000;

// Where a journal's times go on once the host goes live: after `earliest`
// (just past its last line), matched to the time of day the journal's clock
// mark gave its game's start (`clockAtBegin`, -1 when it has none) and the
// time of day now (`timeOfDay`), all in milliseconds.
std::int64_t liveJournalOffset(std::int64_t earliest, std::int64_t clockAtBegin,
                               std::int64_t timeOfDay);

// The session's clock for its journal and recording: milliseconds from the
// first input poll (steady milliseconds `now`, as the host's clock gives
// them), or from where a game brought back left off.
class SessionClock {
public:
    std::int64_t time(double now) const;
    // At an input poll: true once, when the clock starts (the host marks the
    // time of day there).
    bool start(double now);
    // Live after a game was brought back: the times go on after `lastTime`.
    void goLive(std::int64_t lastTime, std::int64_t clockAtBegin, std::int64_t timeOfDay,
                double now);

private:
    std::optional<double> started;
    std::int64_t offset = 0;
};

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
// message line goes once it has seen the new time three times. `clock` is
// the time of day the game sees, in milliseconds.
class IdlePoll {
public:
    // Milliseconds this poll may sleep; 0 for one of the polls after a change.
    double sleepFor(std::int64_t clock);
    // After the sleep: whether the shown time changed meanwhile.
    void slept(std::int64_t clock);

private:
    std::int64_t shownSecond = 0;
    int quickPolls = 0;
};
