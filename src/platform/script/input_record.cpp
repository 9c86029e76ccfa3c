// The input recorder: one line at a time to the host's sink, whole.
#include "platform/script/input_record.h"

#include <algorithm>
#include <cstdio>

#include "platform/script/input_script.h"

// Turns input events into timed text lines and hands them to a sink, leaving out pointer and
// button states that repeat the last one. Events other than plain pointer moves pass through
// line(), which first writes a held-back move so that the order stays true; write() alone settles
// the final time. An empty sink means no recording, and events are then dropped quietly. A sink
// that refuses the opening comment makes start() return false without calling onFailure.
bool InputRecorder::start(Sink newSink, const std::string& comment, std::function<void()> failure)
{
    sink = std::move(newSink);
    onFailure = std::move(failure);
    lastX = lastY = -1;
    lastButtons = 0;
    latest = 0;
    moved = false;
    pending.reset();
    if (!sink)
        return false;
    if (!sink("# " + comment + "\n", true)) {
        sink = nullptr;
        return false;
    }
    return true;
}

void InputRecorder::line(std::int64_t milliseconds, const std::string& event, bool settle)
{
    flushPointer();
    moved = false;
    write(milliseconds, event, settle);
}

void InputRecorder::flushPointer()
{
    if (!pending)
        return;
    const Pending move = *pending;
    // Cleared before writing, so that the move is not still held when the sink or the failure
    // callback runs.
    pending.reset();
    write(move.milliseconds, "pointer " + std::to_string(move.x) + " " + std::to_string(move.y),
          false);
}

void InputRecorder::write(std::int64_t milliseconds, const std::string& event, bool settle)
{
    if (!sink)
        return;
    // Events are kept in the order they came, the clock never going back,
    // and those the game polled between a millisecond apart at least.
    if (polledSinceLine && wroteLine && milliseconds <= latest)
        milliseconds = latest + 1;
    polledSinceLine = false;
    wroteLine = true;
    latest = std::max(latest, milliseconds);
    char time[32];
    std::snprintf(time, sizeof time, "at %lld.%03lld ", static_cast<long long>(latest / 1000),
                  static_cast<long long>(latest % 1000));
    if (!sink(time + event + "\n", settle)) {
        sink = nullptr;  // a full disk ends the recording, not the game
        if (onFailure)
            onFailure();
    }
}

void InputRecorder::pointer(std::int64_t milliseconds, int x, int y)
{
    if (x == lastX && y == lastY)
        return;
    lastX = x;
    lastY = y;
    if (thin && moved) {
        pending = Pending{milliseconds, x, y};
        return;
    }
    moved = true;
    write(milliseconds, "pointer " + std::to_string(x) + " " + std::to_string(y), false);
}

void InputRecorder::buttons(std::int64_t milliseconds, int buttons)
{
    if (buttons == lastButtons)
        return;
    lastButtons = buttons;
    line(milliseconds, "buttons " + std::to_string(buttons), true);
}

void InputRecorder::key(std::int64_t milliseconds, const std::string& key)
{
    // A key without a script name is dropped before line(), so it does not flush a held pointer
    // either.
    const std::string name = scriptKeyName(key);
    if (!name.empty())
        line(milliseconds, "key " + name, true);
}

void InputRecorder::programStart(std::int64_t milliseconds, const std::string& date, int x, int y,
                                 int buttons)
{
    line(milliseconds, startMark + date, true);
    // As they are, so that a replay from here needs nothing before it.
    lastX = lastY = -1;
    pointer(milliseconds, x, y);
    // No held state equals -1, so buttons() writes its line even when nothing is pressed.
    lastButtons = -1;
    this->buttons(milliseconds, buttons);
}

void InputRecorder::copied(std::int64_t milliseconds, const std::string& event)
{
    int x = 0, y = 0, held = 0;
    const bool move = std::sscanf(event.c_str(), "pointer %d %d", &x, &y) == 2;
    if (std::sscanf(event.c_str(), "buttons %d", &held) == 1)
        lastButtons = held;
    // Calling line() instead of pointer() keeps a copied move from being thinned or dropped as a
    // repeat.
    line(milliseconds, event, !move);
    if (move) {
        lastX = x;
        lastY = y;
        // Set after line(), which clears it, so that the next thinned move counts as part of this
        // run.
        moved = true;
    }
}

void InputRecorder::gameOver(std::int64_t milliseconds) { line(milliseconds, overMark, true); }

void InputRecorder::clock(std::int64_t milliseconds, std::int64_t timeOfDay)
{
    line(milliseconds, clockMark + std::to_string(timeOfDay), true);
}

void InputRecorder::gameNumber(std::int64_t milliseconds, int number)
{
    line(milliseconds, gameMark + std::to_string(number), true);
}
