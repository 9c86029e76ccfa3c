// Timed actions played into the machine (the mouse driver and the key buffer)
// on a scripted clock that moves only when the program looks at its input, so
// that nothing waits. It is the headless host's input, and it brings a game
// back from the journal in the window and web hosts before they go live.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/script/input_script.h"

// The actions one at a time, in time order, as they are needed: memory stays
// flat however long the script. nullopt when it has no more.
using ScriptSource = std::function<std::optional<ScriptAction>()>;

class ScriptPlayer {
public:
    // The clock starts at `clock` (milliseconds of the day); the script's
    // times count from the first poll.
    ScriptPlayer(ScriptSource source, std::int64_t clock);

    std::int64_t clock() const { return now; }
    void setClock(std::int64_t milliseconds) { now = milliseconds; }
    // Clock time since the script began.
    std::int64_t scriptMilliseconds() const { return origin ? now - *origin : 0; }
    bool usedUp() const { return !next; }

    // One look at the keyboard or pointer: the clock moves on by a poll and
    // every action that is due happens.
    void poll();
    // After a pointer poll: true once the script is used up and two readings
    // in a row saw no change and no key, that is the program waits for input
    // the script does not have.
    bool waitsAfterPointerPoll();
    // Before a key wait: true when the script is used up and no key waits.
    bool waitsForKey();
    // A pause of the program, cut short by a waiting key.
    void pause(int milliseconds);

    // A live source (the other device's stream in a remote game) may have
    // nothing yet: once used up, it is asked again here.
    void refill();
    // For a live source: the script time (milliseconds) before which the
    // script is known whole (an action at that time may have others beside
    // it still to come). A poll moves the clock on only to a time before it,
    // so that the program sees each action at the poll a replay of the whole
    // script shows it at; `nextPollKnown` says whether the next poll can, and
    // a host waits for more of the script while it cannot. `catchUp` moves
    // the clock there at once while nothing is pending and the program waits
    // for input (its last two pointer readings alike), where a replay
    // shortens an idle stretch too.
    std::optional<std::int64_t> knownUntil;
    bool nextPollKnown() const;
    void catchUp();
    // For a live source: the program is busy with the input it was given (its
    // last two pointer readings differ) and the next poll's input is not yet
    // known whole, so the host waits for more of the script rather than let
    // the program poll on a clock that cannot move.
    bool waitsForScript() const { return !nextPollKnown() && !readingUnchanged; }

    // Whether long idle stretches are shortened (on by default); the
    // program cannot tell.
    bool shortenIdle = true;
    // When set, the clock shows this time of day at the first poll, where the
    // script's times begin (a journal's game, at the time it was played).
    std::optional<std::int64_t> originClock;
    std::function<void(const std::string& name)> onShot;

    // What the player holds beside its source, for a checkpoint: the clock,
    // where the script's times begin, the last pointer reading. A player
    // given a checkpoint's timing and a source from the checkpoint's next
    // action goes on as the one it was taken from.
    struct Reading {
        int x, y, buttons;
        std::size_t keysTaken;
        bool operator==(const Reading&) const = default;
    };
    struct Timing {
        std::int64_t now = 0;
        std::optional<std::int64_t> origin;
        std::optional<Reading> lastReading;
    };
    Timing timing() const { return {now, origin, lastReading}; }
    void resume(const Timing& timing);
    // The actions made so far: the source's next is the one after them.
    std::size_t actionsMade() const { return made; }
    // The action taken from the source and not yet made.
    const std::optional<ScriptAction>& pendingAction() const { return next; }

private:
    std::int64_t nextActionTime() const { return *origin + next->atMilliseconds; }
    ScriptSource source;
    std::optional<ScriptAction> next;  // the first action not yet made
    std::int64_t now;
    std::optional<std::int64_t> origin;  // clock time at which the script began
    std::optional<Reading> lastReading;
    bool readingUnchanged = false;  // the last pointer poll saw what the one before did
    std::size_t made = 0;
};

// Clock time each key or pointer poll takes.
constexpr int scriptPollMilliseconds = 1;
