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
    static constexpr std::int64_t replayEveryBytes = 64 << 10;

    // Live, at a settled moment, the journal's reading at `reading`, the
    // session's journal time `journalTime`: the checkpoint when one is due.
    // The host has flushed what its journal holds back before asking.
    std::optional<Checkpoint> due(const JournalReading& reading, const std::string& lastLine,
                                  std::int64_t journalTime);
    // Whether one is due now, before the host flushes its journal.
    bool dueAt(int line) const;
    // While a journal is replayed, at a settled moment: the replay's reading
    // of the journal stands at `offset` (after the line of the event it read
    // and has not made).
    void whileReplaying(std::int64_t offset);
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
    std::int64_t replayFrom = 0;  // where the replay began in the journal
};
