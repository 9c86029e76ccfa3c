// The headless host's own economies: idle stretches it shortens without the
// program seeing a difference, and the FM recording it keeps within a bound.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <tuple>

#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"
#include "replay.h"
#include "rules/board.h"
#include "sound/fm.h"
#include "support.h"

namespace {

// What the program shows at each shot of the script, and what it ends with.
struct Seen {
    std::vector<std::string> messages;
    std::vector<std::array<std::uint8_t, screenWidth * screenHeight>> shots;
    std::string report;
};

Seen played(const std::string& script, bool shortenIdle)
{
    Seen seen;
    headlessReset();
    state = {};
    headlessShortenIdle(shortenIdle);
    headlessOnShot([&](const std::string&) {
        seen.messages.push_back(display.messageText);
        seen.shots.push_back(screen.pixels);
    });
    headlessLoadScript(parseInputScript(script));
    std::string ended = "endProgram";
    try {
        runProgram();
    } catch (const HostStop&) {
        ended = "waiting";
    }
    seen.report = replayReport(ended);
    return seen;
}

}  // namespace

// The message line ages by the time of day, the one clock the game reads
// while it waits: around its second changes, a refusal's message either
// still shows at the next choose or has gone, the same with or without the
// shortening.
TEST(Headless, ShortenedIdleStretchesCannotBeToldFromPolledOnes)
{
    DataDirectory data;
    int shown = 0, gone = 0;
    for (const char* lead : {"0", "0.3", "0.55", "0.8"})
        for (const char* wait : {"0.4", "1.1", "2.4", "3.3", "4.2", "7.7", "30"}) {
            const std::string script = std::string("wait ") + lead +
                                       "\nleft 6 0\nright 3 5\nwait " + wait +
                                       "\nleft 6 1\nshot a\nright 3 5\nwait " + wait +
                                       "\nkey esc\nwait " + wait + "\nkey y\nwait 5\nshot b\n";
            SCOPED_TRACE(script);
            const Seen polled = played(script, false);
            const Seen shortened = played(script, true);
            EXPECT_EQ(shortened.messages, polled.messages);
            EXPECT_TRUE(shortened.shots == polled.shots);
            EXPECT_EQ(shortened.report, polled.report);
            ASSERT_EQ(polled.messages.size(), 2u);
            (polled.messages[0].find("You can't do that") != std::string::npos ? shown : gone)++;
        }
    EXPECT_GT(shown, 0);
    EXPECT_GT(gone, 0);
}

TEST(Headless, TheFmRecordingKeepsItsBoundUnlessEverythingIsAskedFor)
{
    constexpr std::size_t refusalWrites = 22 * 11;
    const int refusals = static_cast<int>(oplRecordBound / refusalWrites) + 2;
    for (const bool everything : {false, true}) {
        headlessReset();
        if (everything)
            oplRecordEverything();
        for (int i = 0; i < refusals; ++i)
            playRefusalTones(true);
        EXPECT_EQ(recordedOplWrites().size(),
                  everything ? refusals * refusalWrites : oplRecordBound);
    }
}

TEST(Headless, AScriptReadALineAtATimeGivesTheActionsOfTheWholeText)
{
    const std::string script = "left 6 4\n# a comment\n\nright 4 4\nwait 2.5\nmove 10 10\n"
                               "leftxy 10 10\nkey esc\nkey f10\nshot a\nboth 0 0\n";
    std::istringstream lines(script);
    const auto read = readInputScript(lines);
    std::vector<ScriptAction> streamed;
    while (const auto action = read())
        streamed.push_back(*action);
    const std::vector<ScriptAction> whole = parseInputScript(script);
    ASSERT_EQ(streamed.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(streamed[i].atMilliseconds, whole[i].atMilliseconds) << i;
        EXPECT_EQ(streamed[i].kind, whole[i].kind) << i;
        EXPECT_EQ(std::tie(streamed[i].x, streamed[i].y, streamed[i].buttons, streamed[i].text),
                  std::tie(whole[i].x, whole[i].y, whole[i].buttons, whole[i].text))
            << i;
    }
    std::istringstream broken("left 6 4\nleft 9 9\n");
    const auto readBroken = readInputScript(broken);
    EXPECT_TRUE(readBroken());
    EXPECT_THROW(while (readBroken()){}, ScriptError);
}
