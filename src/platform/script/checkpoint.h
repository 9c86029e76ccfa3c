// A checkpoint of the whole machine beside a journal: the machine's state and
// the program's own snapshot at a moment it settled at, and where in the
// journal that moment stands, so that a game comes back from the newest
// checkpoint and the lines after it alone. The journal stays the truth: a
// checkpoint of another version or build, a damaged one or one that does not
// match its journal is passed over. Its bytes: a magic word, the version, the
// build's id, the values, and a checksum of all before it.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/script/journal.h"
#include "platform/script/script_player.h"

struct Checkpoint {
    // The journal's reading up to where the checkpoint stands (the end of
    // its last whole line, reading.game.wholeEnd), and that last line's
    // length and hash, to know the journal by.
    JournalReading reading;
    std::uint32_t lastLineLength = 0;
    std::uint64_t lastLineHash = 0;
    ScriptPlayer::Timing timing;  // the clock the program saw, and the script's origin on it
    // The event read from the journal before the checkpoint's place and not
    // yet made (a checkpoint taken while the journal was replayed), the
    // first of those after it.
    std::optional<ScriptAction> nextAction;
    std::string machine;  // machineBytes (platform/machine/machine_state.h)
    std::string program;  // programSnapshot (platform/program.h)
};

inline constexpr std::uint32_t checkpointVersion = 1;
// A checkpoint larger than this is no checkpoint of this program's.
inline constexpr std::size_t checkpointLimit = 4u << 20;

// This build's id: a checkpoint is read only by the build that wrote it.
std::string_view checkpointBuildId();

std::string checkpointBytes(const Checkpoint& checkpoint);
// Nothing, and why in a few words ("not a checkpoint", "of another version",
// "of another build", "damaged"), for bytes that are not a whole checkpoint
// of this build.
std::optional<Checkpoint> checkpointOfBytes(std::string_view bytes, std::string& why);

// The machine and the program as they are now, at a settled moment, after
// the journal's `lastLine` as `reading` took it; nothing while a file is
// open.
std::optional<Checkpoint> takeCheckpoint(const JournalReading& reading, std::string_view lastLine,
                                         const ScriptPlayer::Timing& timing);
// The machine and the program put back; false, with nothing changed, when
// the checkpoint's states cannot be read.
bool restoreCheckpoint(const Checkpoint& checkpoint);

// A 64-bit hash in the manner of FNV-1a, eight bytes a step.
std::uint64_t checkpointHash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

// A checkpoint taken while the journal was replayed gets its reading: the
// journal's `prefix` (its lines up to where the checkpoint stands) read as
// a journal's start reads it, and its last line. False when the prefix does
// not end a whole line of a game in progress.
bool readJournalUpTo(std::string_view prefix, Checkpoint& checkpoint);

// Whether the journal's `line` is the line of `action` (its times counted
// from `beginTime`): a checkpoint taken while a journal is replayed stands
// after the line of the event read and not yet made, and only where the
// journal's reader has read no line past it.
bool lineIsAction(std::string_view line, const ScriptAction& action, std::int64_t beginTime);
// The whole line that ends at `end` of `text` (without its newline).
std::string_view lineEndingAt(std::string_view text, std::size_t end);

// Checkpoint bytes as text, for a store of strings (base64), and back;
// nothing for text that is not base64.
std::string checkpointText(std::string_view bytes);
std::optional<std::string> checkpointBytesOfText(std::string_view text);

// The journal's game read from its checkpoint on: the journal's bytes just
// before the checkpoint's offset are its last line, and the lines after it
// are read as findGameInProgress reads a whole journal, on top of what the
// checkpoint holds. Nothing when the journal is not the checkpoint's, or a
// later program start or game over makes the checkpoint's game not the one
// in progress. `journal` is left at the end.
std::optional<GameInProgress> gameFromCheckpoint(std::istream& journal,
                                                 const Checkpoint& checkpoint);
// The game's events from the checkpoint on, for a replay (times counted from
// the game's start mark, as gameInProgressEvents has them): its next action,
// then those of the lines after it.
ScriptSource eventsAfterCheckpoint(std::istream& journal, const GameInProgress& game,
                                   const Checkpoint& checkpoint,
                                   std::function<void(const std::string&)> onBadLine = {});
