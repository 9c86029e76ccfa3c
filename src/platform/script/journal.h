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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/script/script_player.h"

// Where the last program start of a journal begins, and whether a game was
// left in progress after it.
struct GameInProgress {
    bool found = false;          // a program start with no game over after it
    bool archived = false;       // its finished games are in the archive (its last line says so)
    std::streamoff begin = 0;    // the offset of its start mark's line
    int beginLine = 1;           // that line's number
    std::int64_t beginTime = 0;  // that mark's time, milliseconds
    std::size_t lines = 0;       // whole lines from there on (a cut last line left out)
    std::string started;         // the date of that start, "2026.12.31 13:40:05"
    std::int64_t clockAtBegin = -1;  // the time of day then (milliseconds), -1 when not marked
    std::string warning;             // the cut last line, when there was one
    std::string damaged;             // the first damaged line passed over, if any
    int number = 1;                  // its number among the games since that start
    bool alone = false;              // its start is the journal's first: nothing else to keep
    std::streamoff wholeEnd = 0;     // where the last whole line ends
    std::int64_t lastTime = 0;       // the journal's latest time, milliseconds
    bool played = false;             // a button or key came after its start: it may hold a move
    bool newGameKey = false;         // the new-game key came after it: it may hold finished games
};

// The reading of a journal line by line that finds its game in progress,
// kept whole so that a reading can go on later from where it stood (a
// checkpoint keeps it, and the journal's writer feeds it each line).
struct JournalReading {
    GameInProgress game;
    bool anyStart = false;
    std::int64_t lastTime = 0;
    int number = 0;  // of the last line taken
    // The last clock mark: the time of day at a time of the journal.
    std::optional<std::pair<std::int64_t, std::int64_t>> clock;
    std::string warning, damaged;
    // A whole line (without its newline) from offset `here` to `end`.
    void take(const std::string& line, std::streamoff here, std::streamoff end);
    void told(const std::string& why);
    GameInProgress result() const;
};

// Reads the journal through once.
GameInProgress findGameInProgress(std::istream& journal);
// Reads the journal on from its position, which is where the reading
// `from` stood (offsets and line numbers go on from it).
JournalReading readJournal(std::istream& journal, JournalReading from = {});

// The game's events from `journal` (seeked to its start), times counted from
// its start mark; `journal` must outlive the source. A line that cannot be
// read is passed over, `onBadLine` told.
ScriptSource gameInProgressEvents(std::istream& journal, const GameInProgress& game,
                                  std::function<void(const std::string&)> onBadLine = {});

// The marks of a journal in their order: program starts (with their dates),
// games given up and answered, and the numbers of games that begin a journal.
struct JournalMark {
    enum class Kind { start, over, game };
    std::int64_t time = 0;  // milliseconds
    Kind kind = Kind::start;
    std::string date;  // of a start
    int number = 0;    // of a game mark: the number of the game that begins there
};
std::vector<JournalMark> journalMarks(std::istream& journal);

// The line a journal ends with once its finished games are in the archive.
inline constexpr const char* archivedMark = "# archived";

class InputRecorder;

// A new journal's or recording's first lines after its comment: the
// program start (of the game brought back, else of `date`) with the mouse
// driver's pointer and buttons as they are (x, y, buttons), and for a game
// brought back its clock and number marks and its events so far.
void recordGameInProgress(InputRecorder& recorder, std::istream& journal,
                          const GameInProgress& game, const std::string& date, int x, int y,
                          int buttons, std::function<void(const std::string&)> onBadLine = {});

// The same for a game whose lines others hold already (a remote game's
// stream): its whole lines as they stand, each at its time from the game's
// start, so that the journal goes on with the lines the other device has.
void copyGameInProgress(InputRecorder& recorder, std::istream& journal, const GameInProgress& game);

// $XDG_STATE_HOME/chess, else HOME/.local/state/chess; empty when neither is
// set (arguments: their values, or nullptr).
std::string journalDirectory(const char* xdgStateHome, const char* home);
