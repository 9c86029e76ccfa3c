// The live session the window and the page share: its journal clock, the
// time of the last input, and the input polls and waits, paced so that the
// game does not burn a core while it waits. The host gives its steady clock,
// its journal and its wait as hooks, so that the same code runs on both
// hosts and in the tests.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/host.h"
#include "platform/live/session_clock.h"

class InputRecorder;

class LiveSession {
public:
    // An event for the journal, at the session's time.
    using Event = std::function<void(InputRecorder&, std::int64_t)>;
    struct Hooks {
        std::function<double()> now;              // milliseconds of a steady clock
        std::function<std::int64_t()> timeOfDay;  // the time of day the game sees, milliseconds
        std::function<void(double)> wait;         // sleeps so long, or until an input event
        std::function<void(const Event&, std::int64_t)> record;  // into the host's journal
        std::function<bool()> inputCame;    // input since the last key poll (then seen)
        std::function<bool()> keyWaiting;   // a key is there for the game
        std::function<bool()> settledStep;  // tells what changed; true for a typed click
        // Optional: the key poll found nothing pending; an idle sleep of so
        // many milliseconds, shortened if the host must wake sooner; an idle
        // poll that takes no sleep.
        std::function<void()> nothingPending;
        std::function<double(double)> idleSleep;
        std::function<void()> noSleep;
    };

    explicit LiveSession(Hooks hooks);

    // The journal's time: milliseconds from the first input poll.
    std::int64_t time() const;
    void record(const Event& event);
    // The game brought back is used up: the times go on after `lastTime`.
    void goLive(std::int64_t lastTime, std::int64_t clockAtBegin, std::int64_t timeOfDay);
    // An input event came now.
    void inputNow();
    // Whether nobody has given input for a while.
    bool idle() const;

    // The host's calls of host.h once live.
    void poll(InputPoll what);
    void waitForKey();
    void pauseOrKey(int milliseconds);

private:
    void startClock();

    Hooks hooks;
    SessionClock clock;
    IdlePoll idlePoll;
    double lastInput = 0;
};
