// The window program's recording of input: its lines read back as the same
// events at the same times, in a script the replay tool plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "chess/chess.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/keyboard.h"
#include "platform/program.h"
#include "platform/script/decimal_text.h"
#include "platform/script/input_record.h"
#include "platform/script/input_script.h"
#include "platform/script/journal.h"
#include "platform/window/options.h"
#include "support.h"

namespace {

// Every action of a script read as a stream, and the warnings it gave.
std::vector<ScriptAction> readAll(const std::string& text, std::vector<std::string>& warnings)
{
    std::istringstream in(text);
    const auto read =
        readInputScript(in, [&](const std::string& warning) { warnings.push_back(warning); });
    std::vector<ScriptAction> actions;
    while (auto action = read())
        actions.push_back(std::move(*action));
    return actions;
}

}  // namespace

TEST(Record, RecordedEventsReadBackAsTheSameEventsAtTheirTimes)
{
    using Kind = ScriptAction::Kind;
    struct Event {
        Kind kind;
        std::int64_t at;
        int x, y, buttons;
        std::string key;
        bool kept;  // false: no change, so no line
    };
    const Event events[] = {
        {Kind::pointer, 0, 320, 100, 0, "", true},
        {Kind::pointer, 1250, 443, 145, 0, "", true},
        {Kind::pointer, 1260, 443, 145, 0, "", false},
        {Kind::buttons, 1300, 0, 0, 1, "", true},
        {Kind::buttons, 1301, 0, 0, 1, "", false},
        {Kind::buttons, 1401, 0, 0, 0, "", true},
        {Kind::buttons, 1401, 0, 0, 2, "", true},  // a press in the same millisecond as a release
        {Kind::key, 2000, 0, 0, 0, "n", true},
        {Kind::key, 2001, 0, 0, 0, "#", true},
        {Kind::key, 2002, 0, 0, 0, " ", true},
        {Kind::key, 2003, 0, 0, 0, "\x1b", true},
        {Kind::key, 2004, 0, 0, 0, extendedKey(scanCode::pageDown), true},
        {Kind::key, 2005, 0, 0, 0, extendedKey(static_cast<char>(scanCode::f1 + 9)), true},
        {Kind::key, 2006, 0, 0, 0, "\x01", false},   // no key of the game
        {Kind::pointer, 1999, 0, 199, 0, "", true},  // a clock read late keeps the order
    };
    std::string text;
    {
        InputRecorder recorder;
        ASSERT_TRUE(recorder.start(
            [&](const std::string& line, bool) {
                text += line;
                return true;
            },
            "chess --record, a test"));
        for (const Event& e : events) {
            if (e.kind == Kind::pointer)
                recorder.pointer(e.at, e.x, e.y);
            else if (e.kind == Kind::buttons)
                recorder.buttons(e.at, e.buttons);
            else
                recorder.key(e.at, e.key);
        }
    }
    EXPECT_EQ(
        text.rfind("# chess --record, a test\nat 0.000 pointer 320 100\nat 1.250 pointer 443 145\n",
                   0),
        0u)
        << text;
    std::vector<ScriptAction> actions;
    ASSERT_NO_THROW(actions = parseInputScript(text)) << text;
    std::size_t next = 0;
    std::int64_t latest = 0;
    for (const Event& e : events) {
        if (!e.kept)
            continue;
        latest = std::max(latest, e.at);
        ASSERT_LT(next, actions.size());
        const ScriptAction& action = actions[next++];
        SCOPED_TRACE("event at " + std::to_string(e.at));
        EXPECT_EQ(action.kind, e.kind);
        EXPECT_EQ(action.atMilliseconds, latest);
        if (e.kind == Kind::pointer) {
            EXPECT_EQ(action.x, e.x);
            EXPECT_EQ(action.y, e.y);
        } else if (e.kind == Kind::buttons) {
            EXPECT_EQ(action.buttons, e.buttons);
        } else {
            EXPECT_EQ(action.text, e.key);
        }
    }
    EXPECT_EQ(next, actions.size());
}

TEST(Record, TimedLinesAreCheckedLikeEveryScriptLine)
{
    const char* bad[] = {"at 2 key n\nat 1 key y\n", "at -1 key n\n", "at x\n",
                         "pointer 640 0\n",          "buttons 4\n",   "at 1 jump\n",
                         "at 1e300 key n\n"};
    for (const char* script : bad)
        EXPECT_THROW(parseInputScript(script), ScriptError) << script;
    const auto actions = parseInputScript("at 1.5\nkey n\nat 1.5 key y\n");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].atMilliseconds, 1500);
    EXPECT_EQ(actions[1].atMilliseconds, 1500);
    // A session has no length limit: a recording of a week plays.
    const auto week = parseInputScript("at 604800.25 key n\nwait 90000\nkey y\n");
    ASSERT_EQ(week.size(), 2u);
    EXPECT_EQ(week[0].atMilliseconds, 604800250);
    EXPECT_EQ(week[1].atMilliseconds, 604800250 + 20 + 90000000);
}

// A time is read as strtod reads it, to the last bit and to the same end,
// whether it takes the quick way (the journal's own form) or strtod's.
TEST(Record, TimesAreReadAsStrtodReadsThem)
{
    const char* texts[] = {
        "0",
        "0.000",
        "96006.472",
        "0.001 pointer",
        "123456789012.345",
        "0.1",
        "0.3",
        "999999999999999",
        "1000000000000000",
        "4503599627370497.5",
        "5.",
        ".5",
        ".",
        "",
        "1e3",
        "1.5E2",
        "0x1A",
        "-2.5",
        "+1",
        " 7",
        "inf",
        "nan",
        "000000000000000012.5",
        "2.2250738585072014",
        "17 key",
    };
    for (const char* text : texts) {
        char* strtodEnd = nullptr;
        char* end = nullptr;
        const double expected = std::strtod(text, &strtodEnd);
        const double read = readDecimal(text, &end);
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;
        EXPECT_EQ(end, strtodEnd) << text;
    }
}

TEST(Record, ARecordingCutInItsLastLinePlaysEverythingBeforeItWithOneWarning)
{
    const std::string whole = "# chess --record, 2026.12.31 10:00:00\n"
                              "at 0.000 pointer 320 100\n"
                              "at 1.250 pointer 443 145\n"
                              "at 1.300 buttons 1\n";
    const std::string last = "at 12.345 pointer 262 120\n";
    // Cut at every place of its last line, the line end included.
    for (std::size_t cut = 1; cut < last.size(); ++cut) {
        std::vector<std::string> warnings;
        const auto actions = readAll(whole + last.substr(0, cut), warnings);
        SCOPED_TRACE(last.substr(0, cut));
        EXPECT_EQ(actions.size(), 3u);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "script line 5 is cut short and left out");
    }
    std::vector<std::string> warnings;
    EXPECT_EQ(readAll(whole + last, warnings).size(), 4u);
    EXPECT_TRUE(warnings.empty());
    // A script of one's own may end without a line end; a last line that
    // reads is kept, one that does not is left out.
    EXPECT_EQ(readAll("key n\nkey y", warnings).size(), 2u);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(readAll("key n\nkey", warnings).size(), 1u);
    EXPECT_EQ(warnings.size(), 1u);
    // A line far too long is refused at once, not read into memory.
    EXPECT_THROW(readAll("key n\n" + std::string(1 << 20, 'x'), warnings), ScriptError);
}

TEST(Journal, TheGameInProgressBeginsAtTheLastProgramStartUnlessItWasGivenUp)
{
    const std::string header = "# chess --record, 2026.12.31 10:00:00\n";
    const std::string first = "at 0.000 # start 2026.12.31 10:00:00\n"
                              "at 0.000 pointer 320 100\nat 0.000 buttons 0\n"
                              "at 0.000 # clock 36000250\n"
                              "at 5.000 pointer 300 120\nat 5.100 buttons 1\n";
    const std::string restart = "at 9.000 key y\nat 9.500 # start 2026.12.31 10:00:09\n"
                                "at 9.500 pointer 300 120\nat 9.500 buttons 0\n"
                                "at 12.000 key n\n";
    const std::string over = "at 20.000 key esc\nat 21.000 key n\nat 21.000 # over\n";
    const struct {
        const char* name;
        std::string journal;
        bool found;
        std::int64_t firstActionTime;  // of the events, counted from the start
        std::size_t events;
        std::string started;
        std::int64_t clockAtBegin;  // the time of day at the start, from the clock mark
        bool warned;
    } cases[] = {
        {"one start", header + first, true, 0, 4, "2026.12.31 10:00:00", 36000250, false},
        {"a restart", header + first + restart, true, 0, 3, "2026.12.31 10:00:09", 36009750, false},
        {"given up and answered", header + first + restart + over, false, 0, 0, "", -1, false},
        {"cut in its last line", header + first + "at 6.000 butt", true, 0, 4,
         "2026.12.31 10:00:00", 36000250, true},
        {"empty", "", false, 0, 0, "", -1, false},
        {"no start mark (a recording of an older program)", header + "at 1.000 key n\n", false, 0,
         0, "", -1, false},
        {"no clock mark", header + "at 0.000 # start 2026.12.31 10:00:00\nat 1.000 key n\n", true,
         1000, 1, "2026.12.31 10:00:00", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.journal);
        const GameInProgress game = findGameInProgress(in);
        EXPECT_EQ(game.found, c.found);
        EXPECT_EQ(!game.warning.empty(), c.warned) << game.warning;
        if (!c.found)
            continue;
        EXPECT_EQ(game.started, c.started);
        EXPECT_EQ(game.clockAtBegin, c.clockAtBegin);
        const ScriptSource events = gameInProgressEvents(in, game);
        std::vector<ScriptAction> actions;
        while (auto action = events())
            actions.push_back(*action);
        ASSERT_EQ(actions.size(), c.events);
        EXPECT_EQ(actions.front().atMilliseconds, c.firstActionTime);
    }
}

TEST(Journal, DamagedLinesArePassedOverAndTheGameGoesOnAfterThem)
{
    const std::string start = "# chess --record, 2026.12.31 10:00:00\n"
                              "at 0.000 # start 2026.12.31 10:00:00\n"
                              "at 1.000 pointer 300 120\nat 1.100 buttons 1\nat 1.200 buttons 0\n";
    const std::string after = "at 5.000 pointer 10 10\nat 5.500 key n\n";
    const struct {
        const char* name;
        std::string damage;
        bool named;       // a line is named as left out
        bool unreadable;  // too long for a line: found so before the game is read
    } cases[] = {
        {"a bogus word", "at 9.0 bogus\n", true, false},
        {"random bytes", std::string("\x01\x02\xff\xfe garbage\n"), true, false},
        {"a flipped byte", "at 2.000 poinuer 300 50\n", true, false},
        {"a NUL", std::string("at 2.100 pointer 3") + '\0' + "00 50\n", true, false},
        {"5,000 characters", std::string(5000, 'x') + "\n", true, true},
        {"a time that goes back", "at 0.500 pointer 20 20\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeros at the end, as a power cut leaves a file.
        std::istringstream in(start + c.damage + after + std::string(4096, '\0'));
        const GameInProgress game = findGameInProgress(in);
        ASSERT_TRUE(game.found);
        EXPECT_TRUE(game.played);
        EXPECT_TRUE(game.newGameKey);
        EXPECT_NE(game.warning.find("cut short"), std::string::npos) << game.warning;
        EXPECT_EQ(!game.damaged.empty(), c.unreadable) << game.damaged;
        // The end of the last whole line, where the next line may be appended.
        EXPECT_EQ(game.wholeEnd, static_cast<std::streamoff>((start + c.damage + after).size()));
        EXPECT_EQ(game.lastTime, 9000 * (c.damage.find("9.0") != std::string::npos) +
                                     5500 * (c.damage.find("9.0") == std::string::npos));
        std::vector<std::string> named;
        const ScriptSource events =
            gameInProgressEvents(in, game, [&](const std::string& why) { named.push_back(why); });
        std::vector<ScriptAction> actions;
        while (auto action = events())
            actions.push_back(*action);
        EXPECT_EQ(named.size(), c.named ? 1u : 0u);
        if (c.named) {
            // Named by its line in the journal.
            EXPECT_NE(named.front().find("line 6"), std::string::npos) << named.front();
        }
        // The events after the damage are all there, the key last.
        ASSERT_GE(actions.size(), 5u);
        EXPECT_EQ(actions.back().kind, ScriptAction::Kind::key);
        EXPECT_EQ(actions.back().text, "n");
        EXPECT_GE(actions.back().atMilliseconds, 5500);
    }
}

namespace {

// A journal of the script's events as the window program writes one.
std::string journalOf(const std::string& script)
{
    std::string journal;
    InputRecorder recorder;
    recorder.start(
        [&](const std::string& line, bool) {
            journal += line;
            return true;
        },
        "chess --record, 2026.12.31 10:00:00");
    recorder.programStart(0, "2026.12.31 10:00:00", 320, 100, 0);
    for (const ScriptAction& action : parseInputScript(script)) {
        if (action.kind == ScriptAction::Kind::pointer)
            recorder.pointer(action.atMilliseconds, action.x, action.y);
        else if (action.kind == ScriptAction::Kind::buttons)
            recorder.buttons(action.atMilliseconds, action.buttons);
    }
    return journal;
}

// The board the game in progress of the journal comes back to, and the
// warnings of its reading.
std::string boardAfter(const std::string& journal, std::vector<std::string>& warnings)
{
    std::istringstream in(journal);
    const GameInProgress game = findGameInProgress(in);
    headlessReset();
    headlessStreamScript(
        gameInProgressEvents(in, game, [&](const std::string& why) { warnings.push_back(why); }));
    try {
        runProgram();
    } catch (const HostStop&) {
    }
    return chess::fenOf(state.position);
}

}  // namespace

// A NUL in place of a release's first space once lost the rest of the game:
// the button stayed held and every later click was misread.
TEST(Journal, OneDamagedByteCostsOneEventAndEveryLaterMoveComesBack)
{
    DataDirectory data;
    // 1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5
    const std::string script = "left 6 4\nright 4 4\nleft 1 4\nright 3 4\nleft 7 6\nright 5 5\n"
                               "left 1 3\nright 2 3\nleft 6 3\nright 4 3\nleft 0 2\nright 4 6\n"
                               "left 4 3\nright 3 4\n";
    const std::string journal = journalOf(script);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < journal.size();) {
        const std::size_t end = journal.find('\n', at) + 1;
        lines.push_back(journal.substr(at, end - at));
        at = end;
    }
    // The line numbers (from 1) of each release, and of each press.
    std::vector<std::size_t> releases, presses;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("buttons 0") != std::string::npos && i > 3)
            releases.push_back(i + 1);
        else if (lines[i].find("buttons ") != std::string::npos && i > 3)
            presses.push_back(i + 1);
    }
    ASSERT_EQ(releases.size(), 14u);
    std::vector<std::string> none;
    const std::string whole = boardAfter(journal, none);
    ASSERT_EQ(whole, "rn1qkbnr/ppp2ppp/3p4/4P3/4P1b1/5N2/PPP2PPP/RNBQKB1R b KQkq - 0 1");
    ASSERT_TRUE(none.empty());

    using Damage = std::function<std::string(std::string)>;
    const Damage nulAtFirstSpace = [](std::string line) {
        line[line.find(' ')] = '\0';
        return line;
    };
    const Damage flippedBit = [](std::string line) {
        line[line.find("buttons")] ^= 0x01;
        return line;
    };
    const Damage flippedDot = [](std::string line) {
        line[line.find('.')] ^= 0x01;
        return line;
    };
    const Damage cutShort = [](std::string line) { return line.substr(0, line.size() - 4); };
    const Damage doubled = [](std::string line) { return line + line; };
    struct Case {
        const char* name;
        std::size_t line;  // from 1
        Damage damage;
        int named;  // the warning names the line and so many after it
    };
    const Case cases[] = {
        {"a NUL at the first release's first space", releases[0], nulAtFirstSpace, 0},
        {"a NUL at a release's first space mid-game", releases[6], nulAtFirstSpace, 0},
        {"a NUL at the last release's first space", releases[13], nulAtFirstSpace, 0},
        {"a flipped bit in a release's word", releases[3], flippedBit, 0},
        {"a flipped bit in a release's time", releases[9], flippedDot, 0},
        {"a release cut short, the next line run into it", releases[2], cutShort, 0},
        {"a release cut short mid-game", releases[10], cutShort, 0},
        {"a doubled press", presses[4], doubled, 1},
        {"a doubled release", releases[5], doubled, 1},
        {"a doubled pointer line", presses[7] - 1, doubled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged;
        for (std::size_t i = 0; i < lines.size(); ++i)
            damaged += i + 1 == c.line ? c.damage(lines[i]) : lines[i];
        std::vector<std::string> warnings;
        EXPECT_EQ(boardAfter(damaged, warnings), whole);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find("line " + std::to_string(c.line + c.named) + ": "),
                  std::string::npos)
            << warnings.front();
    }
    // What was wrong is shown whole, a NUL escaped.
    std::string damaged;
    for (std::size_t i = 0; i < lines.size(); ++i)
        damaged += i + 1 == releases[0] ? nulAtFirstSpace(lines[i]) : lines[i];
    std::vector<std::string> warnings;
    boardAfter(damaged, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("line " + std::to_string(releases[0]) + ": at\\0"),
              std::string::npos)
        << warnings.front();
    EXPECT_NE(warnings.front().find(" buttons 0: "), std::string::npos) << warnings.front();
}

TEST(Journal, AGameBegunAfreshKnowsItsNumberAndWhetherItWasPlayed)
{
    const std::string header = "# chess --record, 2026.12.31 10:00:00\n";
    const std::string start = "at 7.000 # start 2026.12.31 10:00:00\nat 7.000 # game 3\n"
                              "at 7.000 pointer 320 100\nat 7.000 buttons 0\n";
    const struct {
        const char* name;
        std::string journal;
        int number;
        bool alone, played;
    } cases[] = {
        {"begun, never played", header + start + "at 8.000 pointer 10 10\n", 3, true, false},
        {"a press", header + start + "at 8.000 buttons 1\n", 3, true, true},
        {"a key", header + start + "at 8.000 key a\n", 3, true, true},
        {"after an earlier start", header + "at 0.000 # start 2026.12.31 09:00:00\n" + start, 3,
         false, false},
        {"no game mark", header + "at 0.000 # start 2026.12.31 09:00:00\nat 1.0 key x\n", 1, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.journal);
        const GameInProgress game = findGameInProgress(in);
        ASSERT_TRUE(game.found);
        EXPECT_EQ(game.number, c.number);
        EXPECT_EQ(game.alone, c.alone);
        EXPECT_EQ(game.played, c.played);
        in.clear();
        in.seekg(0);
        const auto marks = journalMarks(in);
        EXPECT_EQ(marks.back().kind == JournalMark::Kind::game, c.number > 1);
    }
}

namespace {

// Starts a journal that keeps each line written, without its line end.
void recordLinesInto(InputRecorder& recorder, std::vector<std::string>& lines)
{
    recorder.start(
        [&lines](const std::string& line, bool) {
            lines.push_back(line.substr(0, line.size() - 1));
            return true;
        },
        "journal");
}

}  // namespace

TEST(Record, AJournalKeepsThePointerLinesAReplayNeedsAndNoMore)
{
    std::vector<std::string> lines;
    InputRecorder recorder;
    recordLinesInto(recorder, lines);
    recorder.thinPointer(true);
    // A run of moves: the first at once, the latest before the press.
    for (int x = 0; x < 50; ++x)
        recorder.pointer(100 + x, 100 + x, 50);
    recorder.buttons(200, 1);
    recorder.buttons(300, 0);
    // Away and back to the same spot: still a move between the presses.
    recorder.pointer(400, 160, 50);
    recorder.pointer(410, 149, 50);
    recorder.buttons(500, 2);
    // A long run: the first, then the latest when asked for.
    for (int t = 600; t < 3000; t += 16)
        recorder.pointer(t, t % 600, 20);
    const std::size_t beforeFlush = lines.size();
    recorder.flushPointer();
    recorder.flushPointer();
    const std::vector<std::string> expected = {
        "# journal",
        "at 0.100 pointer 100 50",
        "at 0.149 pointer 149 50",
        "at 0.200 buttons 1",
        "at 0.300 buttons 0",
        "at 0.400 pointer 160 50",
        "at 0.410 pointer 149 50",
        "at 0.500 buttons 2",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected);
    EXPECT_EQ(beforeFlush, expected.size() + 1);
    EXPECT_EQ(lines.size(), beforeFlush + 1);
    EXPECT_EQ(lines.back(), "at 2.984 pointer 584 20");
}

// A remote game's host that comes back goes on with the lines its guest
// has: the game's lines as they stood (what a fresh recording would write
// otherwise: the mouse as it is now, a run of moves thinned, a later clock
// mark left out), and the recorder goes on from the pointer and buttons they
// leave.
TEST(Journal, AGameCopiedAsItStoodKeepsItsLinesAndTheRecorderGoesOnFromThem)
{
    const std::vector<std::string> game = {
        "at 0.000 # start 2026.12.31 13:40:05",
        "at 0.000 pointer 10 20",
        "at 0.000 buttons 0",
        "at 0.000 # clock 49205000",
        "at 1.500 pointer 30 40",
        "at 1.520 pointer 31 41",
        "at 2.000 buttons 1",
        "at 2.100 buttons 0",
        "at 60.000 # clock 49265000",
        "at 61.000 pointer 50 60",
    };
    std::string text = "# chess --record, 2026.12.31 13:40:05\n";
    for (const auto& line : game)
        text += line + "\n";
    text += "at 62.000 butt";  // cut short: not the game's
    std::istringstream in(text);
    const GameInProgress found = findGameInProgress(in);
    ASSERT_TRUE(found.found);
    std::vector<std::string> lines;
    InputRecorder recorder;
    recordLinesInto(recorder, lines);
    recorder.thinPointer(true);
    copyGameInProgress(recorder, in, found);
    recorder.pointer(63000, 50, 60);  // where the copy left it: nothing new
    recorder.buttons(63000, 0);
    recorder.buttons(64000, 4);
    std::vector<std::string> expected = {"# journal"};
    expected.insert(expected.end(), game.begin(), game.end());
    expected.push_back("at 64.000 buttons 4");
    EXPECT_EQ(lines, expected);
}

// Events the game took in two polls stay apart in a replay, which polls once
// a millisecond; those of one poll stay together.
TEST(Record, EventsOfTwoPollsInOneMillisecondAreWrittenAMillisecondApart)
{
    std::vector<std::string> lines;
    InputRecorder recorder;
    recordLinesInto(recorder, lines);
    recorder.pointer(500, 440, 50);
    recorder.buttons(500, 1);  // a press and its release in one poll
    recorder.buttons(500, 0);
    recorder.polled();
    recorder.buttons(500, 2);  // the next poll's, in the same millisecond
    recorder.polled();
    recorder.buttons(520, 0);  // later anyway
    const std::vector<std::string> expected = {
        "# journal",          "at 0.500 pointer 440 50", "at 0.500 buttons 1",
        "at 0.500 buttons 0", "at 0.501 buttons 2",      "at 0.520 buttons 0",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Record, TheWindowProgramTakesTheFileToRecordTo)
{
    EXPECT_EQ(parseOptions({"--record", "game.txt", "--mute"}).options.recordPath, "game.txt");
    EXPECT_EQ(parseOptions({"--record=game.txt"}).options.recordPath, "game.txt");
    EXPECT_EQ(parseOptions({}).options.recordPath, "");
    EXPECT_EQ(parseOptions({"--record"}).error, "--record needs a value (FILE)");
    EXPECT_EQ(parseOptions({"--record="}).error, "--record needs a file");
    EXPECT_NE(optionsHelp("chess").find("--record FILE"), std::string::npos);
}
