// Where the window program keeps its journals: one file a running copy, in
// the state directory, locked by the copy that writes it. At start the
// journals nobody holds are those of sessions that ended; the most recent
// one with a game in progress is taken over to bring the game back, and the
// others, like the journals of finished games, go to the archive.
//
//   journal-DATE-PID       a running copy's journal (a lone `journal` too)
//   finished-DATE-PID-N    a journal whose games are to go to the archive
//   .journal-XXXXXX        a journal being written, renamed when whole
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/journal.h"
#include "platform/window/journal_file.h"

// Journals of finished games, played through chess-replay into the archive
// one after another on a thread of their own; each is removed once its games
// are there, and stays for a later start when they could not be kept.
class Archiver {
public:
    // chess-replay and the arguments before the journal's name.
    void setCommand(std::vector<std::string> command) { archiveCommand = std::move(command); }
    // `lock` is held until the journal is done with (may be empty); a
    // journal still written to is kept once its finished games are.
    enum Keep { remove, keep };
    void add(std::string journal, std::shared_ptr<Descriptor> lock = {}, Keep keep = remove);
    // Waits at most `longest` for the journals given so far; true when done.
    bool waitUntilDone(std::chrono::milliseconds longest);
    // Said on the standard error when a journal's games could not be kept.
    std::function<void(const std::string&)> onFailure;

private:
    std::vector<std::string> archiveCommand;
};

// A journal nobody holds, locked now by this program.
struct OrphanJournal {
    std::string path;
    std::shared_ptr<Descriptor> lock;
    std::int64_t modified = 0;  // nanoseconds since the epoch
};

// The journal directory's temporary journals that nobody holds removed, its
// finished journals handed to `archiver`, and the journals nobody holds,
// most recently written first.
std::vector<OrphanJournal> takeOrphanJournals(const std::string& directory, Archiver& archiver);

// A new journal file `directory`/journal-DATE-PID (DATE as "20261231-134005"),
// made and locked; empty with `error` when it cannot be.
std::shared_ptr<Descriptor> makeJournal(const std::string& directory, const std::string& stamp,
                                        std::string& path, std::string& error);
// A temporary journal beside, made and locked.
std::shared_ptr<Descriptor> makeTemporaryJournal(const std::string& directory, std::string& path,
                                                 std::string& error);

// This program's journal's name, `directory`/journal-DATE-PID.
std::string journalName(const std::string& directory, const std::string& stamp);
// A journal whose games are finished, named finished-... (never over another
// one); its new name, empty when it could not be moved.
std::string moveToFinished(const std::string& journal);
// `from` named `to`, or `to`-2 and so on when that is taken; false when it
// could not be moved.
bool moveToFreeName(const std::string& from, const std::string& to);

// "2026.12.31 13:40:05" as "20261231-134005".
std::string stampOf(const std::string& date);
