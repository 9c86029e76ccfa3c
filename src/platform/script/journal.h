// The journal: every session's input in the user's state directory, in the
// format of a recording (input_record.h), with marks where the program
// starts afresh and where a game was given up and answered. The next start
// finds in it the game left in progress and plays its events through the real
// game on a ScriptPlayer, without waiting, before the host goes live: the
// window host keeps it in a file, the web host in the browser's storage.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "platform/script/script_player.h"

// Where the last program start of a journal begins, and whether a game was
// left in progress after it.
struct GameInProgress {
    bool found = false;          // a program start with no game over after it
    bool archived = false;       // its finished games are in the archive (its last line says so)
    std::streamoff begin = 0;    // the offset of its start mark's line
    std::int64_t beginTime = 0;  // that mark's time, milliseconds
    std::size_t lines = 0;       // whole lines from there on (a cut last line left out)
    std::string started;         // the date of that start, "2026.12.31 13:40:05"
    std::int64_t clockAtBegin = -1;  // the time of day then (milliseconds), -1 when not marked
    std::string warning;             // the cut last line, when there was one
};

// Reads the journal through once.
GameInProgress findGameInProgress(std::istream& journal);

// The game's events from `journal` (seeked to its start), times counted from
// its start mark; `journal` must outlive the source. A line that cannot be
// read ends them there, `onBadLine` told.
ScriptSource gameInProgressEvents(std::istream& journal, const GameInProgress& game,
                                  std::function<void(const std::string&)> onBadLine = {});

// The marks of a journal in their order: program starts (with their dates)
// and games given up and answered.
struct JournalMark {
    std::int64_t time = 0;  // milliseconds
    bool start = false;     // a program start; else a game over
    std::string date;       // of a start
};
std::vector<JournalMark> journalMarks(std::istream& journal);

// The line a journal ends with once its finished games are in the archive.
inline constexpr const char* archivedMark = "# archived";

class InputRecorder;

// The new journal's first lines for the game brought back: its events so
// far, through the recorder (after its programStart mark).
void recordGameInProgress(InputRecorder& recorder, std::istream& journal,
                          const GameInProgress& game,
                          std::function<void(const std::string&)> onBadLine = {});

// $XDG_STATE_HOME/chess, else HOME/.local/state/chess; empty when neither is
// set (arguments: their values, or nullptr).
std::string journalDirectory(const char* xdgStateHome, const char* home);
