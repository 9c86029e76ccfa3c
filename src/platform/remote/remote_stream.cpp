// A remote game's stream: the host's lines rebased, the guest's events to come.
#include "platform/remote/remote_stream.h"

#include <algorithm>

#include "platform/script/input_record.h"
#include "platform/script/remote_event.h"

// Shifts journal times to count from the game's start on one side, and queues the actions read
// from such lines on the other. A start mark later than the current begin moves begin there, and
// the line is rebased again from it: marks at 5000 and then 9000 leave begin at 9000. take() fills
// the queue that the source from events() empties.
std::string HostStream::line(const std::string& journalLine)
{
    const std::string rebased = rebasedLine(journalLine, begin);
    // A program start begins the game afresh: the stream's times count from it.
    if (const auto event = readRemoteStreamLine(rebased);
        event && event->mark.rfind(startMark, 0) == 0 && event->atMilliseconds > 0) {
        begin += event->atMilliseconds;
        return line(journalLine);
    }
    return rebased;
}

GuestStream::Taken GuestStream::take(std::string_view line)
{
    const auto event = readRemoteStreamLine(line);
    if (!event || event->atMilliseconds < lastLine)
        return Taken::refused;
    lastLine = event->atMilliseconds;
    until = std::max(until, lastLine);
    if (!event->action)
        return Taken::mark;
    toCome.push_back(*event->action);
    return Taken::event;
}

void GuestStream::had(std::string_view line)
{
    if (const auto event = readRemoteStreamLine(line); event && event->atMilliseconds >= lastLine) {
        lastLine = event->atMilliseconds;
        until = std::max(until, lastLine);
    }
}

void GuestStream::known(double milliseconds)
{
    // A NaN fails both comparisons, and the upper bound keeps the cast within std::int64_t.
    if (milliseconds >= 0 && milliseconds < 9e15)
        until = std::max(until, static_cast<std::int64_t>(milliseconds));
}

ScriptSource GuestStream::events(ScriptSource kept)
{
    // The source holds this, so the stream must outlive it. An empty queue ends nothing: a later
    // call yields whatever take() has queued since.
    return [this, kept = std::move(kept)]() mutable -> std::optional<ScriptAction> {
        if (kept) {
            if (auto action = kept())
                return action;
            kept = nullptr;
        }
        if (toCome.empty())
            return std::nullopt;
        ScriptAction action = std::move(toCome.front());
        toCome.pop_front();
        return action;
    };
}
