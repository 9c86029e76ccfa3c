// The live hosts' checkpoints: when one is due, and the one a replay keeps.
#include "platform/live/live_checkpoints.h"

#include "platform/host.h"

namespace {

// Only the board and the side to move count; a change in anything else the view holds does not
// make a checkpoint due.
bool sameView(const ProgramView& a, const ProgramView& b)
{
    return a.board == b.board && a.playerToMove == b.playerToMove;
}

}  // namespace

bool LiveCheckpoints::dueAt(int line) const
{
    return line != atLine && (!sameView(programView(), shown) || line - atLine >= everyLines);
}

std::optional<Checkpoint> LiveCheckpoints::due(const JournalReading& reading,
                                               const std::string& lastLine,
                                               std::int64_t journalTime)
{
    if (!reading.game.found)
        return std::nullopt;
    const std::int64_t clock = hostClockMilliseconds();
    const std::int64_t scriptTime = journalTime - reading.game.beginTime;
    // The second time is the clock reading at script time 0: at clock 50,000,000 with 60,000 of
    // script time gone, 49,940,000.
    auto checkpoint = takeCheckpoint(reading, lastLine, {clock, clock - scriptTime, std::nullopt});
    // Without a checkpoint the marks stay as they were, so dueAt() still finds one due.
    if (checkpoint) {
        shown = programView();
        atLine = reading.number;
    }
    return checkpoint;
}

bool LiveCheckpoints::replayDue(std::int64_t offset) const
{
    // A negative offset is never due.
    return offset >= 0 && offset - lastKeptAt >= replayEveryBytes;
}

void LiveCheckpoints::whileReplaying(std::int64_t offset, const ScriptPlayer::Timing& timing,
                                     const std::optional<ScriptAction>& pending,
                                     std::string_view lastLine, std::int64_t beginTime)
{
    // A refusal leaves lastKeptAt alone, so the next settled moment tries again.
    if (!replayDue(offset) || !pending || !lineIsAction(lastLine, *pending, beginTime))
        return;
    if (auto checkpoint = takeCheckpoint({}, "", timing)) {
        checkpoint->nextAction = pending;
        replayed.emplace(std::move(*checkpoint), offset);
        lastKeptAt = offset;
    }
}

std::optional<std::pair<Checkpoint, std::int64_t>> LiveCheckpoints::replayOver(int line)
{
    shown = programView();
    atLine = line;
    // The exchange empties the member, so the kept checkpoint is handed out once.
    return std::exchange(replayed, std::nullopt);
}

void LiveCheckpoints::cameBack(int line, std::int64_t offset)
{
    shown = programView();
    atLine = line;
    replayed.reset();
    // Counting restarts here: with the default spacing, coming back at 100,000 makes the next due
    // from 165,536.
    lastKeptAt = offset;
}
