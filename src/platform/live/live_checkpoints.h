// When the window and the page keep a checkpoint of the whole machine beside
// their journal: while live, after each move placed and at least every 500
// journal lines; while a journal is replayed at start, one kept in memory
// every 64 KiB of it, the latest written once the game is live.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/program.h"
#include "platform/script/checkpoint.h"

class LiveCheckpoints {
public:
    static constexpr int everyLines = 500;
    // While a journal is replayed, one every so many bytes of it.
    explicit LiveCheckpoints(std::int64_t replayEveryBytes = 64 << 10)
        : replayEveryBytes(replayEveryBytes)
    {
    }

    // Live, at a settled moment, the journal's reading at `reading`, the
    // session's journal time `journalTime`: the checkpoint when one is due.
    // The host has flushed what its journal holds back before asking.
    std::optional<Checkpoint> due(const JournalReading& reading, const std::string& lastLine,
                                  std::int64_t journalTime);
    // Whether one is due now, before the host flushes its journal.
    bool dueAt(int line) const;
    // While a journal is replayed, at a settled moment: whether one is due
    // with the replay's reading of the journal at `offset`; and one kept,
    // the player at `timing` with `pending` read and not made, the line
    // ending at `offset` being `lastLine` (times from `beginTime`). Kept
    // only where that line is the pending event's: the journal's reader
    // reads on past it while a button is held (to its release).
    bool replayDue(std::int64_t offset) const;
    void whileReplaying(std::int64_t offset, const ScriptPlayer::Timing& timing,
                        const std::optional<ScriptAction>& pending, std::string_view lastLine,
                        std::int64_t beginTime);
    // The replay is over, the journal at line `line`: the checkpoint kept and
    // where it stands, for its reading of the journal to be made up to there.
    std::optional<std::pair<Checkpoint, std::int64_t>> replayOver(int line);
    // A game brought back from a checkpoint at `line`, `offset` of the
    // journal: a replay of the lines after it keeps one 64 KiB on.
    void cameBack(int line, std::int64_t offset);

private:
    ProgramView shown;  // what the last checkpoint showed
    int atLine = 0;     // the journal line it stood after
    std::optional<std::pair<Checkpoint, std::int64_t>> replayed;
    std::int64_t replayEveryBytes;
    std::int64_t lastKeptAt =
        0;  // where the latest kept while replaying stands, or the replay began
};
