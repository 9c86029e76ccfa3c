// The window program's recording of input: its lines read back as the same
// events at the same times, in a script the replay tool plays.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/machine/keyboard.h"
#include "platform/script/input_record.h"
#include "platform/script/input_script.h"
#include "platform/window/options.h"
#include "support.h"

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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
    DataDirectory data;
    const auto path = data.path() / "session.txt";
    {
        InputRecorder recorder;
        ASSERT_TRUE(recorder.open(path.string(), "chess --record, a test"));
        for (const Event& e : events) {
            if (e.kind == Kind::pointer)
                recorder.pointer(e.at, e.x, e.y);
            else if (e.kind == Kind::buttons)
                recorder.buttons(e.at, e.buttons);
            else
                recorder.key(e.at, e.key);
        }
    }
    const std::string text = readFile(path);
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
                         "pointer 640 0\n",          "buttons 4\n",   "at 1 jump\n"};
    for (const char* script : bad)
        EXPECT_THROW(parseInputScript(script), ScriptError) << script;
    const auto actions = parseInputScript("at 1.5\nkey n\nat 1.5 key y\n");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].atMilliseconds, 1500);
    EXPECT_EQ(actions[1].atMilliseconds, 1500);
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
