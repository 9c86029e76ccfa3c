// The journal: every session's input in the user's state directory, in the
// format of a recording (input_record.h), with marks where the program
// starts afresh and where a game was given up and answered. The next start
// finds in it the game left in progress and plays its events through the real
// game on a ScriptPlayer, without waiting, before the host goes live: the
// window host keeps it in a file, the web host in the browser's storage.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "platform/script/script_player.h"

// Where the last program start of a journal begins, and whether a game was
// left in progress after it.
struct GameInProgress {
    bool found = false;          // a program start with no game over after it
    std::streamoff begin = 0;    // the offset of its start mark's line
    std::int64_t beginTime = 0;  // that mark's time, milliseconds
    std::size_t lines = 0;       // whole lines from there on (a cut last line left out)
    std::string started;         // the date of that start, "2026.12.31 13:40:05"
    std::string warning;         // the cut last line, when there was one
};

// Reads the journal through once.
GameInProgress findGameInProgress(std::istream& journal);

// The game's events from `journal` (seeked to its start), times counted from
// its start mark; `journal` must outlive the source.
ScriptSource gameInProgressEvents(std::istream& journal, const GameInProgress& game);

class InputRecorder;

// The new journal's first lines for the game brought back: its events so
// far, through the recorder (after its programStart mark).
void recordGameInProgress(InputRecorder& recorder, std::istream& journal,
                          const GameInProgress& game);

// $XDG_STATE_HOME/chess, else HOME/.local/state/chess; empty when neither is
// set (arguments: their values, or nullptr).
std::string journalDirectory(const char* xdgStateHome, const char* home);
