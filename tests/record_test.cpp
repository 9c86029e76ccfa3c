// The window program's recording of input: its lines read back as the same
// events at the same times, in a script the replay tool plays.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/machine/keyboard.h"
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

TEST(Record, TheWindowProgramTakesTheFileToRecordTo)
{
    EXPECT_EQ(parseOptions({"--record", "game.txt", "--mute"}).options.recordPath, "game.txt");
    EXPECT_EQ(parseOptions({"--record=game.txt"}).options.recordPath, "game.txt");
    EXPECT_EQ(parseOptions({}).options.recordPath, "");
    EXPECT_EQ(parseOptions({"--record"}).error, "--record needs a value (FILE)");
    EXPECT_EQ(parseOptions({"--record="}).error, "--record needs a file");
    EXPECT_NE(optionsHelp("chess").find("--record FILE"), std::string::npos);
}
