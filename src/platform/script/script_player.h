// Plays a recorded session back into the machine (the mouse driver and the
// keyboard) on a clock of its own, as fast as the program polls: the page
// comes back to a game in progress this way after a reload. Each poll moves
// the clock on; a poll that sees nothing new lets it jump to just before the
// next event, so that a long pause costs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/script/input_script.h"

// Makes one action happen in the machine: the pointer moves, the buttons
// change or a key is typed. A shot is the caller's to take: false then.
bool playIntoMachine(const ScriptAction& action);

class ScriptPlayer {
public:
    ScriptPlayer() = default;
    explicit ScriptPlayer(std::vector<ScriptAction> actions);

    // Whether every action has been played.
    bool done() const { return next >= actions.size(); }
    // Milliseconds of the session played so far.
    std::int64_t elapsed() const { return clock; }
    // One poll of the program: the clock moves on, the actions due happen.
    void advance(std::int64_t milliseconds);
    // A pointer read: when it sees what the last one saw and no key waits,
    // the clock may jump ahead.
    void pointerRead();

private:
    std::vector<ScriptAction> actions;
    std::size_t next = 0;
    std::int64_t clock = 0;
    struct Reading {
        int x, y, buttons;
        std::size_t keysTaken;
        bool operator==(const Reading&) const = default;
    };
    std::optional<Reading> lastReading;
};
