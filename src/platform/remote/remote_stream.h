// A remote game's stream, on both sides. The host hands on each line of its
// journal with its time counted from the game's start (a program start in
// the journal begins the game afresh); the guest keeps the events still to
// come and how far the stream is known, by its lines and by the host's
// beats. A beat's time raises only how far it is known: a line the host
// writes after a beat (a pointer line held back) may carry an earlier time,
// and only the lines' own times are held to their order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/script/script_player.h"

class HostStream {
public:
    // The journal's line as the stream has it; empty for none (a line
    // without a time, or one before the game's start).
    std::string line(const std::string& journalLine);
    // Where the game began, milliseconds of the journal.
    std::int64_t gameBegin() const { return begin; }

private:
    std::int64_t begin = 0;
};

class GuestStream {
public:
    enum class Taken { event, mark, refused };
    // A line of the host's stream: refused when it is unreadable or its time
    // is before the last line's.
    Taken take(std::string_view line);
    // A line whose event the game has from elsewhere (the game kept): only
    // its time counts.
    void had(std::string_view line);
    // The host's game is known up to this time (a beat's), milliseconds.
    void known(double milliseconds);
    // The events of the game kept so far (`kept`, may be empty), then the
    // stream's as they come.
    ScriptSource events(ScriptSource kept);
    std::int64_t knownUntil() const { return until; }

private:
    std::deque<ScriptAction> toCome;
    std::int64_t until = 0, lastLine = 0;
};
