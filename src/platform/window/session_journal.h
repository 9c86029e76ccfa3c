// The window program's journal of its session (journal_store.h says where it
// is kept): begun at start, with the game an earlier session left in progress
// taken over; begun afresh each time a game finishes, the finished game's
// journal handed to the archive at once; left for the next start when the
// program is closed or killed with a game in progress.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/machine/control.h"
#include "platform/script/input_record.h"
#include "platform/script/journal.h"
#include "platform/window/checkpoint_store.h"
#include "platform/window/journal_file.h"
#include "platform/window/journal_store.h"

struct MouseNow {
    int x = 0, y = 0, buttons = 0;
};

class SessionJournal {
public:
    // `directory` the journal directory (empty: none), `archive` the command
    // that keeps a finished journal's games (chess-replay ... --archive DIR).
    // Returns the game to bring back (found), its journal open in `resumed`.
    GameInProgress start(const std::string& directory, std::vector<std::string> archive, bool fresh,
                         const std::string& date, MouseNow mouse, std::ifstream& resumed);
    bool recording() const { return recorder.recording(); }
    const std::string& path() const { return file.path(); }
    // Journal times: the session's times (from the game's start) moved to
    // the journal's own.
    std::int64_t timeOf(std::int64_t sessionTime) const { return sessionTime + base; }
    // The latest session time written so far.
    std::int64_t lastTime() const;
    InputRecorder recorder;
    // Told every line as it is written (a remote game's host hands them on).
    std::function<void(const std::string&)> tap;
    // The game's jumps: a finished game's journal goes to the archive and
    // the next game's journal begins. `timeOfDay` the local clock's now.
    void jump(Jump jump, std::int64_t sessionTime, const std::string& date, MouseNow mouse,
              std::int64_t timeOfDay, bool replaying);
    // At the end: when a game was finished at it, waits a moment for the
    // archive. True when the finished games are kept.
    bool end(bool gameFinished);
    Archiver archiver;

    // The journal's reading up to its last line, and that line: where a
    // checkpoint taken now stands.
    const JournalReading& reading() const { return read; }
    const std::string& lastLine() const { return last; }
    // The checkpoint the game taken over comes back from, if one matched
    // (taken once).
    std::optional<FoundCheckpoint> takeResumeCheckpoint() { return std::exchange(resumeFrom, {}); }
    // A checkpoint of this journal, written whole off this thread.
    void checkpoint(std::string bytes) { checkpoints.write(path(), std::move(bytes)); }
    CheckpointWriter checkpoints;

private:
    bool begin(const std::string& path, std::shared_ptr<Descriptor> descriptor,
               const std::string& comment);
    void putAside(const OrphanJournal& orphan, const GameInProgress& game);
    void finishJournal();
    std::string dir, programDate;
    JournalFile file;
    std::int64_t base = 0, adoptedLast = 0;
    int number = 1;          // the game's number since the program's start
    bool gameBegun = false;  // the start's own new game came
    JournalReading read;     // of every line of the journal so far
    std::string last;
    std::int64_t written = 0;  // the journal's length
    std::optional<FoundCheckpoint> resumeFrom;
};

// The message, once, when the journal cannot be kept.
void withoutJournal(const std::string& why);
