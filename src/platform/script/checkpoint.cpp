// Checkpoints: taken, put back, written as bytes and read back, and matched
// with the journal they stand in.
#include "platform/script/checkpoint.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>

#include "chess_build_id.h"
#include "platform/machine/machine_state.h"
#include "platform/machine/snapshot_bytes.h"
#include "platform/program.h"
#include "platform/script/input_script.h"

namespace {

// Packs a checkpoint into one checksummed byte string, unpacks it, and finds its place in a
// journal again. The put and get functions mirror each other field by field, so a change to one
// side's order or types needs the same change on the other. The last line's length and hash tie a
// checkpoint to its journal: takeCheckpoint() or readJournalUpTo() records them, and
// gameFromCheckpoint() compares them before it reads on. eventsAfterCheckpoint() then supplies
// what is left to replay.
constexpr std::string_view magic = "CHESSCKP";

// The reading's values that are plain, kept as they are.
struct PlainReading {
    // All of one size, so that it has no padding.
    std::int64_t found, archived, begin, beginLine, beginTime, lines, clockAtBegin, number, alone,
        wholeEnd, lastTime, played, newGameKey, anyStart, readingLastTime, lineNumber, clocked,
        clockTime, clockOfDay;
};

// An action's plain values.
struct NextAction {
    // The action's text is not among these: it follows on its own through putText().
    std::int64_t atMilliseconds;
    ScriptAction::Kind kind;
    int x, y, buttons;
};

// A missing reading is written as a false flag and four zeros, so the fields are the same in both
// cases and getTiming() can read them without branching.
void putTiming(SnapshotWriter& out, const ScriptPlayer::Timing& timing)
{
    out.put(timing.now);
    out.putOptional(timing.origin);
    const ScriptPlayer::Reading none{0, 0, 0, 0};
    const ScriptPlayer::Reading& reading = timing.lastReading ? *timing.lastReading : none;
    out.put(timing.lastReading.has_value());
    out.put(reading.x);
    out.put(reading.y);
    out.put(reading.buttons);
    out.put(reading.keysTaken);
}

void getTiming(SnapshotReader& in, ScriptPlayer::Timing& timing)
{
    in.get(timing.now);
    in.getOptional(timing.origin);
    bool has = false;
    ScriptPlayer::Reading reading{0, 0, 0, 0};
    in.get(has);
    in.get(reading.x);
    in.get(reading.y);
    in.get(reading.buttons);
    in.get(reading.keysTaken);
    // Whatever the caller's timing held before must not survive a false flag.
    timing.lastReading.reset();
    if (has)
        timing.lastReading = reading;
}

void putReading(SnapshotWriter& out, const JournalReading& r)
{
    const GameInProgress& g = r.game;
    // The initialisers go by position and must keep PlainReading's member order. As the members
    // share one type, two swapped values would still compile and come back in each other's place.
    // A missing clock is written as 0, 0 with clocked at 0, which tells it from a real reading of
    // 0.
    out.put(PlainReading{g.found, g.archived, g.begin, g.beginLine, g.beginTime,
                         static_cast<std::int64_t>(g.lines), g.clockAtBegin, g.number, g.alone,
                         g.wholeEnd, g.lastTime, g.played, g.newGameKey, r.anyStart, r.lastTime,
                         r.number, r.clock.has_value(), r.clock ? r.clock->first : 0,
                         r.clock ? r.clock->second : 0});
    out.putText(g.started);
    out.putText(g.warning);
    out.putText(g.damaged);
    out.putText(r.warning);
    out.putText(r.damaged);
}

void getReading(SnapshotReader& in, JournalReading& r)
{
    PlainReading p{};
    in.get(p);
    GameInProgress& g = r.game;
    g.found = p.found;
    g.archived = p.archived;
    g.begin = p.begin;
    g.beginLine = p.beginLine;
    g.beginTime = p.beginTime;
    g.lines = p.lines;
    g.clockAtBegin = p.clockAtBegin;
    g.number = p.number;
    g.alone = p.alone;
    g.wholeEnd = p.wholeEnd;
    g.lastTime = p.lastTime;
    g.played = p.played;
    g.newGameKey = p.newGameKey;
    r.anyStart = p.anyStart;
    r.lastTime = p.readingLastTime;
    r.number = p.lineNumber;
    // Only a stored clock is set here; without one r.clock stays as it was, which is empty for the
    // fresh Checkpoint that checkpointOfBytes() passes in.
    if (p.clocked)
        r.clock.emplace(p.clockTime, p.clockOfDay);
    in.getText(g.started);
    in.getText(g.warning);
    in.getText(g.damaged);
    in.getText(r.warning);
    in.getText(r.damaged);
}

}  // namespace

std::string_view checkpointBuildId() { return chessBuildId; }

// Passing an earlier result as `hash` continues it, but gives the hash of the joined bytes only if
// the earlier part was a multiple of eight long. Nineteen bytes take two word steps and three byte
// steps. Words are read in the machine's own byte order.
std::uint64_t checkpointHash(std::string_view bytes, std::uint64_t hash)
{
    // Eight bytes a step, then the rest one by one.
    constexpr std::uint64_t prime = 1099511628211ull;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * prime;
        // Multiplication carries changes only towards the higher bits; the shift brings them back
        // down to the low ones.
        hash ^= hash >> 29;
    }
    for (; at < bytes.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(bytes[at])) * prime;
    return hash;
}

std::string checkpointBytes(const Checkpoint& checkpoint)
{
    SnapshotWriter out;
    out.bytes = magic;
    out.put(checkpointVersion);
    out.putText(checkpointBuildId());
    putReading(out, checkpoint.reading);
    out.put(checkpoint.lastLineLength);
    out.put(checkpoint.lastLineHash);
    putTiming(out, checkpoint.timing);
    const ScriptAction none;
    const ScriptAction& next = checkpoint.nextAction ? *checkpoint.nextAction : none;
    out.put(checkpoint.nextAction.has_value());
    out.put(NextAction{next.atMilliseconds, next.kind, next.x, next.y, next.buttons});
    out.putText(next.text);
    out.putText(checkpoint.machine);
    out.putText(checkpoint.program);
    // The argument is computed before put() appends anything, so the sum covers the bytes before
    // it and not itself.
    out.put(checkpointHash(out.bytes));
    return std::move(out.bytes);
}

// The checks go from the outside in: magic word, version, sum, build, then the fields. `why` is
// set only on failure, and no field reaches the caller unless the whole string was read.
std::optional<Checkpoint> checkpointOfBytes(std::string_view bytes, std::string& why)
{
    if (bytes.substr(0, magic.size()) != magic) {
        why = "not a checkpoint";
        return std::nullopt;
    }
    SnapshotReader in(bytes.substr(magic.size()));
    std::uint32_t version = 0;
    in.get(version);
    if (!in.ok() || version != checkpointVersion) {
        why = "of another version";
        return std::nullopt;
    }
    // The sum before the id: damage in the id is damage, not another build.
    std::uint64_t sum = 0;
    // The size test comes first because the subtraction below it would wrap on a shorter string;
    // at least 8 + 4 + 8 = 20 bytes are needed. The comma expression then copies the stored sum
    // out with memcpy, as it may lie at an unaligned address, before comparing it.
    if (bytes.size() < magic.size() + sizeof version + sizeof sum ||
        (std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum),
         sum != checkpointHash(bytes.substr(0, bytes.size() - sizeof sum)))) {
        why = "damaged";
        return std::nullopt;
    }
    std::string build;
    in.getText(build);
    if (build != checkpointBuildId()) {
        why = "of another build";
        return std::nullopt;
    }
    Checkpoint checkpoint;
    getReading(in, checkpoint.reading);
    in.get(checkpoint.lastLineLength);
    in.get(checkpoint.lastLineHash);
    getTiming(in, checkpoint.timing);
    bool hasNext = false;
    NextAction next{};
    std::string nextText;
    in.get(hasNext);
    in.get(next);
    in.getText(nextText);
    if (hasNext)
        checkpoint.nextAction = ScriptAction{
            next.atMilliseconds, next.kind, next.x, next.y, next.buttons, std::move(nextText)};
    in.getText(checkpoint.machine);
    in.getText(checkpoint.program);
    // The sum was checked above; it is read again only to step over it, so that atEnd() holds for
    // a checkpoint with nothing left over.
    in.get(sum);
    if (!in.ok() || !in.atEnd()) {
        why = "damaged";
        return std::nullopt;
    }
    return checkpoint;
}

std::optional<Checkpoint> takeCheckpoint(const JournalReading& reading, std::string_view lastLine,
                                         const ScriptPlayer::Timing& timing)
{
    const std::optional<MachineState> machine = machineState();
    if (!machine)
        return std::nullopt;
    Checkpoint checkpoint;
    checkpoint.reading = reading;
    // The length and hash leave out the newline, so `lastLine` has to come without it:
    // gameFromCheckpoint() adds one for the newline itself.
    checkpoint.lastLineLength = static_cast<std::uint32_t>(lastLine.size());
    checkpoint.lastLineHash = checkpointHash(lastLine);
    checkpoint.timing = timing;
    checkpoint.machine = machineBytes(*machine);
    checkpoint.program = programSnapshot();
    return checkpoint;
}

bool restoreCheckpoint(const Checkpoint& checkpoint)
{
    // The machine's bytes are decoded before the program is touched, and the machine is put back
    // only once the program has been, so neither failure leaves one restored without the other.
    const std::optional<MachineState> machine = machineOfBytes(checkpoint.machine);
    if (!machine || !restoreProgram(checkpoint.program))
        return false;
    restoreMachine(*machine);
    return true;
}

std::optional<GameInProgress> gameFromCheckpoint(std::istream& journal,
                                                 const Checkpoint& checkpoint)
{
    const JournalReading& at = checkpoint.reading;
    const std::streamoff offset = at.game.wholeEnd;
    // wholeEnd lies just past the last line's newline. With wholeEnd 120 and a length of 19 the
    // line starts at 100, and 20 bytes are read. A checkpoint that claims a line longer than the
    // journal before it gives a negative start and is refused.
    const std::streamoff lineStart = offset - checkpoint.lastLineLength - 1;
    if (!at.game.found || lineStart < 0)
        return std::nullopt;
    // A stream read to its end earlier may still carry its fail state, in which seekg() would do
    // nothing.
    journal.clear();
    journal.seekg(lineStart);
    std::string line(checkpoint.lastLineLength + 1, '\0');
    if (!journal.read(line.data(), static_cast<std::streamsize>(line.size())) ||
        line.back() != '\n')
        return std::nullopt;
    line.pop_back();
    if (checkpointHash(line) != checkpoint.lastLineHash)
        return std::nullopt;
    // The read above stopped exactly at wholeEnd, so reading goes on with the first line the
    // checkpoint has not seen.
    const JournalReading after = readJournal(journal, at);
    GameInProgress game = after.result();
    // A later start or game over: the game in progress is not the checkpoint's.
    if (!game.found || game.begin != at.game.begin)
        return std::nullopt;
    return game;
}

ScriptSource eventsAfterCheckpoint(std::istream& journal, const GameInProgress& game,
                                   const Checkpoint& checkpoint,
                                   std::function<void(const std::string&)> onBadLine)
{
    // The lines after the checkpoint as a game of their own, timed from the
    // game's start mark.
    GameInProgress rest = game;
    // Only the place moves: beginTime keeps the game's value, which keeps the times counted from
    // its start. If the game has 50 lines and the checkpoint 20, 30 remain.
    rest.begin = checkpoint.reading.game.wholeEnd;
    rest.beginLine = checkpoint.reading.number + 1;
    rest.lines = game.lines - checkpoint.reading.game.lines;
    return [first = checkpoint.nextAction,
            after = gameInProgressEvents(journal, rest, std::move(onBadLine))]() mutable {
        // The exchange empties `first`, so the pending action is given once and later calls go to
        // the journal.
        if (first)
            return std::exchange(first, std::nullopt);
        return after();
    };
}

bool readJournalUpTo(std::string_view prefix, Checkpoint& checkpoint)
{
    if (prefix.empty() || prefix.back() != '\n')
        return false;
    // The search starts before the final newline, to find the one that ends the line before. In
    // "a\nbc\n" it finds index 1, so the last line is "bc" with length 2. A prefix of one line has
    // no such newline and begins at 0; a lone "\n" finds itself and is caught by the second test.
    const auto lineStart = prefix.rfind('\n', prefix.size() >= 2 ? prefix.size() - 2 : 0);
    const std::string_view last = prefix.substr(
        lineStart == std::string_view::npos || lineStart == prefix.size() - 1 ? 0 : lineStart + 1);
    checkpoint.lastLineLength = static_cast<std::uint32_t>(last.size() - 1);
    checkpoint.lastLineHash = checkpointHash(last.substr(0, last.size() - 1));
    std::istringstream in{std::string(prefix)};
    checkpoint.reading = readJournal(in);
    // The checkpoint's fields are already overwritten when this turns out false, so the caller
    // must not use them then.
    return checkpoint.reading.game.found &&
           checkpoint.reading.game.wholeEnd == static_cast<std::streamoff>(prefix.size());
}

namespace {

constexpr std::string_view base64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string checkpointText(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < left ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        // A group of `left` bytes fills left + 1 characters and the rest is padding: the single
        // byte 0xFF gives "/w==".
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= left ? base64[group >> (18 - 6 * i) & 63] : '=';
    }
    return text;
}

std::optional<std::string> checkpointBytesOfText(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            const auto value = base64.find(c);
            // Padding counts only in the last two places of the last group; the test further down
            // refuses a letter after it, as in "/w=A". Empty text is valid and gives empty bytes.
            const bool pad = c == '=' && at + 4 == text.size() && i >= 2;
            if (value == std::string_view::npos && !pad)
                return std::nullopt;
            if (pad)
                ++padding;
            else if (padding > 0)
                return std::nullopt;
            group = group << 6 | (pad ? 0u : static_cast<std::uint32_t>(value));
        }
        // Each padding character takes one byte off the group's three.
        for (int i = 0; i < 3 - padding; ++i)
            bytes += static_cast<char>(group >> (16 - 8 * i) & 0xFF);
    }
    return bytes;
}

bool lineIsAction(std::string_view line, const ScriptAction& action, std::int64_t beginTime)
{
    try {
        const std::vector<ScriptAction> read = parseInputScript(std::string(line) + "\n");
        if (read.size() != 1)
            return false;
        const ScriptAction& a = read.front();
        // The line carries the journal's time and the action one counted from the game's start:
        // 12345 in the line with a beginTime of 12000 matches an action at 345.
        return a.kind == action.kind && a.x == action.x && a.y == action.y &&
               a.buttons == action.buttons && a.text == action.text &&
               a.atMilliseconds - beginTime == action.atMilliseconds;
    } catch (const ScriptError&) {
        return false;
    }
}

std::string_view lineEndingAt(std::string_view text, std::size_t end)
{
    if (end == 0 || end > text.size() || text[end - 1] != '\n')
        return {};
    // For an `end` of 1, end - 2 would wrap round, so the line starts at 0 without a search. A
    // blank line gives an empty view, just as an `end` that follows no newline does.
    const std::size_t start = end >= 2 ? text.rfind('\n', end - 2) : std::string_view::npos;
    const std::size_t first = start == std::string_view::npos ? 0 : start + 1;
    return text.substr(first, end - 1 - first);
}
