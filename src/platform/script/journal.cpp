// Finding the game in progress in a journal, and its events for a replay.
#include "platform/script/journal.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/program.h"
#include "platform/script/decimal_text.h"
#include "platform/script/input_record.h"

namespace {

// The time of an "at T ..." line, and the rest of it after the time.
bool timeOf(const std::string& line, std::int64_t& milliseconds, std::string& rest)
{
    if (line.rfind("at ", 0) != 0)
        return false;
    char* end = nullptr;
    // Neither output is written until both checks pass, so a refused line leaves the caller's
    // values alone. The negated range test also refuses a NaN, which compares false with
    // everything, and the upper bound keeps the milliseconds within 64 bits.
    const double seconds = readDecimal(line.c_str() + 3, &end);
    if (end == line.c_str() + 3 || !(seconds >= 0 && seconds < 9e12))
        return false;
    // Adding a half before the cast rounds to the nearest millisecond: 0.0016 s gives 1.6 + 0.5 =
    // 2.1, cut to 2.
    milliseconds = static_cast<std::int64_t>(seconds * 1000 + 0.5);
    rest = end;
    const auto first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? "" : rest.substr(first);
    return true;
}

}  // namespace

namespace {

// Reads the journal's whole lines in turn, `take(line, begin, end)` called
// for each with the offsets of its start and of the next line; a line too
// long for a script is taken as empty, `warn` told.
template <class Take, class Warn>
void eachJournalLine(std::istream& journal, Take take, Warn warn, std::streamoff offset = 0,
                     int firstNumber = 1)
{
    std::string line;
    bool ended = false;
    for (int number = firstNumber;; ++number) {
        const std::streamoff here = offset;
        try {
            if (!readScriptLine(journal, line, ended, number))
                return;
        } catch (const ScriptError& error) {
            warn(error.message + "; it is left out");
            // The line read so far and the character that made it too long.
            offset += static_cast<std::streamoff>(line.size()) + 1;
            for (int c = journal.rdbuf()->sbumpc();; c = journal.rdbuf()->sbumpc()) {
                if (c == std::char_traits<char>::eof()) {
                    journal.setstate(std::ios::eofbit);
                    // The overlong line ran to the end of the input, so it isn't taken, and the
                    // offset recorded for the last whole line stays before it.
                    return;
                }
                ++offset;
                if (c == '\n')
                    break;
            }
            take(std::string(), here, offset);
            continue;
        }
        // Counted before the '\r' is stripped, since offsets are in bytes of the stream: "at 1 key
        // a" with "\r\n" advances by 10 + 1 + 1 = 12.
        offset += static_cast<std::streamoff>(line.size()) + (ended ? 1 : 0);
        if (!ended) {
            warn("journal line " + std::to_string(number) + " is cut short and left out");
            return;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        take(line, here, offset);
    }
}

}  // namespace

// Folds one whole line into the running state. What belongs to the current game sits in `game` and
// is replaced at each start mark; the line number, the last time, the clock mark and `anyStart`
// carry on from game to game.
void JournalReading::take(const std::string& line, std::streamoff here, std::streamoff end)
{
    std::string rest;
    ++number;
    // Set afresh on each line, so it holds just while the mark is the last whole line.
    game.archived = line == archivedMark;
    game.wholeEnd = end;
    std::int64_t time = 0;
    if (timeOf(line, time, rest))
        lastTime = std::max(lastTime, time);
    if (timeOf(line, time, rest) && rest.rfind(startMark, 0) == 0) {
        game = GameInProgress{};
        game.found = true;
        game.begin = here;
        game.beginTime = time;
        game.started = rest.substr(std::string(startMark).size());
        // True for the first start mark of the reading only, so this must come before `anyStart`
        // is set.
        game.alone = !anyStart;
        game.beginLine = number;
        game.wholeEnd = end;
        anyStart = true;
    } else if (timeOf(line, time, rest) && rest.rfind(overMark, 0) == 0) {
        // The other fields stay as they were until the next start mark replaces them.
        game.found = false;
    } else if (timeOf(line, time, rest) &&
               ((rest.rfind("buttons ", 0) == 0 && rest != "buttons 0") ||
                rest.rfind("key ", 0) == 0)) {
        // Pointer moves and a plain release ("buttons 0") don't count as play; a press or a key
        // does.
        game.played = true;
        game.newGameKey = game.newGameKey || (rest.rfind("key ", 0) == 0 &&
                                              gameKeyOf(rest.substr(4), false) == GameKey::newGame);
    } else if (timeOf(line, time, rest) && rest.rfind(gameMark, 0) == 0) {
        // This local hides the member that counts lines. Text without digits gives 0, which the
        // range check refuses, leaving the earlier game number.
        const int number = std::atoi(rest.c_str() + std::string(gameMark).size());
        if (number > 0 && number < 1'000'000)
            game.number = number;
    } else if (timeOf(line, time, rest) && rest.rfind(clockMark, 0) == 0) {
        char* digitsEnd = nullptr;
        const char* digits = rest.c_str() + std::string(clockMark).size();
        const long long timeOfDay = std::strtoll(digits, &digitsEnd, 10);
        if (digitsEnd != digits && timeOfDay >= 0 && timeOfDay < 9'000'000'000'000LL)
            clock.emplace(time, timeOfDay);
    }
    // The start line is counted too, because gameInProgressEvents and copyGameInProgress begin
    // reading at that line and stop after this many.
    ++game.lines;
}

// Sorts warnings by their wording, so "cut short" here must match the text eachJournalLine builds.
// The latest cut warning is kept, but only the first of the others.
void JournalReading::told(const std::string& why)
{
    if (why.find("cut short") != std::string::npos)
        warning = why;
    else if (damaged.empty())
        damaged = why;
}

GameInProgress JournalReading::result() const
{
    GameInProgress found = game;
    found.warning = warning;
    found.damaged = damaged;
    found.lastTime = lastTime;
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000;
    // Carries the clock mark over to the game's begin, forwards or back. The second modulo lifts a
    // negative remainder: a mark of 1000 at time 5000, with a begin of 3000, gives -1000 and so
    // 86399000.
    if (found.found && clock)
        found.clockAtBegin = ((clock->second + found.beginTime - clock->first) % day + day) % day;
    return found;
}

// Resumes where `from` stopped, numbering and offsets included. It doesn't seek, so the stream
// must already stand at `from.game.wholeEnd`; an unfinished last line was not taken and is read
// again from its start.
JournalReading readJournal(std::istream& journal, JournalReading from)
{
    eachJournalLine(
        journal,
        [&](const std::string& line, std::streamoff here, std::streamoff end) {
            from.take(line, here, end);
        },
        [&](const std::string& why) { from.told(why); }, from.game.wholeEnd, from.number + 1);
    return from;
}

GameInProgress findGameInProgress(std::istream& journal) { return readJournal(journal).result(); }

// Reads from the stream's present position and keeps the marks of all games in journal order.
// Damaged or cut lines are dropped without a word, as is a game mark whose number is outside 1 to
// 999999.
std::vector<JournalMark> journalMarks(std::istream& journal)
{
    std::vector<JournalMark> marks;
    std::string rest;
    eachJournalLine(
        journal,
        [&](const std::string& line, std::streamoff, std::streamoff) {
            std::int64_t time = 0;
            if (!timeOf(line, time, rest))
                return;
            if (rest.rfind(startMark, 0) == 0)
                marks.push_back({time, JournalMark::Kind::start,
                                 rest.substr(std::string(startMark).size()), 0});
            else if (rest.rfind(overMark, 0) == 0)
                marks.push_back({time, JournalMark::Kind::over, {}, 0});
            else if (rest.rfind(gameMark, 0) == 0)
                if (const int number = std::atoi(rest.c_str() + std::string(gameMark).size());
                    number > 0 && number < 1'000'000)
                    marks.push_back({time, JournalMark::Kind::game, {}, number});
        },
        [](const std::string&) {});
    return marks;
}

ScriptSource gameInProgressEvents(std::istream& journal, const GameInProgress& game,
                                  std::function<void(const std::string&)> onBadLine)
{
    // readScriptLine reads nothing from a stream that isn't good, so the state left by an earlier
    // scan goes first.
    journal.clear();
    journal.seekg(game.begin);
    // The cut last line was told of when the game was found.
    auto read = std::make_shared<ScriptSource>(readJournalScript(
        journal,
        [onBadLine = std::move(onBadLine)](const std::string& why) {
            if (onBadLine && why.find("cut short") == std::string::npos)
                onBadLine(why);
        },
        game.lines, game.beginLine));
    // Copied into the returned reader, so `game` may go away, while `journal` must outlive it.
    const std::int64_t begin = game.beginTime;
    return [read, begin]() -> std::optional<ScriptAction> {
        auto action = (*read)();
        if (action)
            action->atMilliseconds = std::max<std::int64_t>(0, action->atMilliseconds - begin);
        return action;
    };
}

void recordGameInProgress(InputRecorder& recorder, std::istream& journal,
                          const GameInProgress& game, const std::string& date, int x, int y,
                          int buttons, std::function<void(const std::string&)> onBadLine)
{
    // Written even when no game is found, then with `date` as the start text; a found game keeps
    // its own.
    recorder.programStart(0, game.found ? game.started : date, x, y, buttons);
    if (!game.found)
        return;
    if (game.clockAtBegin >= 0)
        recorder.clock(0, game.clockAtBegin);
    if (game.number > 1)
        recorder.gameNumber(0, game.number);
    const ScriptSource events = gameInProgressEvents(journal, game, std::move(onBadLine));
    // Actions of any other kind, such as shots, are passed over.
    while (const auto action = events()) {
        if (action->kind == ScriptAction::Kind::pointer)
            recorder.pointer(action->atMilliseconds, action->x, action->y);
        else if (action->kind == ScriptAction::Kind::buttons)
            recorder.buttons(action->atMilliseconds, action->buttons);
        else if (action->kind == ScriptAction::Kind::key)
            recorder.key(action->atMilliseconds, action->text);
    }
    recorder.flushPointer();
}

// Copies the lines' text after the time as it stands, without planning it as actions, so marks in
// that text go along too.
void copyGameInProgress(InputRecorder& recorder, std::istream& journal, const GameInProgress& game)
{
    if (!game.found)
        return;
    journal.clear();
    journal.seekg(game.begin);
    std::string line, rest;
    // Skipped lines count towards the limit as well, which keeps the copy within the lines the
    // scan took.
    for (std::size_t i = 0; i < game.lines && std::getline(journal, line); ++i) {
        std::int64_t time = 0;
        if (timeOf(line, time, rest) && time >= game.beginTime)
            recorder.copied(time - game.beginTime, rest);
    }
    // Reaching the end leaves getline's end and fail bits set, which would stop the next use of
    // the stream.
    journal.clear();
}

std::string journalDirectory(const char* xdgStateHome, const char* home)
{
    // The XDG rule: a relative XDG_STATE_HOME is to be ignored.
    if (xdgStateHome && *xdgStateHome == '/')
        return std::string(xdgStateHome) + "/chess";
    if (home && *home)
        return std::string(home) + "/.local/state/chess";
    // Neither variable gave a usable directory; callers get an empty string.
    return {};
}
