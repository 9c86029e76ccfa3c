// A remote game's lines: what the script reader takes from the other device,
// and what it refuses whole; and the script player that follows a stream as
// it comes.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/machine/mouse_driver.h"
#include "platform/script/remote_event.h"
#include "platform/script/script_player.h"

namespace {

using Kind = ScriptAction::Kind;

TEST(RemoteEvent, InputLinesAreOneRecordedEventEach)
{
    const auto pointer = readRemoteInput("pointer 262 120");
    ASSERT_TRUE(pointer && pointer->action);
    EXPECT_EQ(pointer->action->kind, Kind::pointer);
    EXPECT_EQ(pointer->action->x, 262);
    EXPECT_EQ(pointer->action->y, 120);
    const auto key = readRemoteInput("key esc");
    ASSERT_TRUE(key && key->action);
    EXPECT_EQ(key->action->text, "\x1b");
    const auto buttons = readRemoteInput("buttons 2");
    ASSERT_TRUE(buttons && buttons->action);
    EXPECT_EQ(buttons->action->buttons, 2);
}

TEST(RemoteEvent, RefusesWhatIsNotOneRecordedEvent)
{
    const std::string refused[] = {
        "",
        "left 6 4",  // a planned click: several events
        "leftxy 10 10",
        "at 1 key n",      // an input carries no time: the host gives it
        "pointer 640 10",  // outside the mouse driver's range
        "pointer 10",
        "buttons 4",
        "key nosuchkey",
        "shot picture",  // writes a file on the host's side
        "wait 1",
        "pointer 1 1\nbuttons 1",
        std::string("key n\0x", 7),
        "key " + std::string(200, 'a'),  // longer than a line may be
    };
    for (const std::string& line : refused)
        EXPECT_FALSE(readRemoteInput(line)) << line;
}

TEST(RemoteEvent, StreamLinesCarryTheirTimesAndMarks)
{
    const auto event = readRemoteStreamLine("at 12.345 buttons 1");
    ASSERT_TRUE(event && event->action);
    EXPECT_EQ(event->atMilliseconds, 12345);
    EXPECT_EQ(event->action->atMilliseconds, 12345);
    EXPECT_EQ(event->action->buttons, 1);
    const auto mark = readRemoteStreamLine("at 0.000 # clock 45296000");
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->action);
    EXPECT_EQ(mark->mark, "# clock 45296000");
    for (const char* line : {"buttons 1", "at -1 buttons 1", "at x buttons 1", "at 1 left 6 4",
                             "at 1 shot x", "at 1", "at 1e400 key n"})
        EXPECT_FALSE(readRemoteStreamLine(line)) << line;
}

TEST(RemoteEvent, RebasedLinesCountFromTheGamesStart)
{
    EXPECT_EQ(rebasedLine("at 75.500 pointer 1 2\n", 70000), "at 5.500 pointer 1 2");
    EXPECT_EQ(rebasedLine("at 70.000 # start 2026.12.31 13:40:05", 70000),
              "at 0.000 # start 2026.12.31 13:40:05");
    EXPECT_EQ(rebasedLine("# chess --record, 2026.12.31 13:40:05\n", 0), "");
    EXPECT_EQ(rebasedLine("at 1.000 key n\n", 2000), "");
}

// A stream's events come after the player has used up what it had: it asks
// its source again, its clock waits before the time the stream is known whole
// to, and each event happens at its own time, never late, however the polls
// fall; an event at the latest time known waits until the stream is known
// past it, since others at that time may still come, and they happen at one
// poll, as a replay of the whole stream has them.
TEST(RemoteFollow, TheClockWaitsForTheStreamAndEachEventHappensAtItsTime)
{
    mouseMovedTo(0, 0);
    std::deque<ScriptAction> stream;
    ScriptPlayer player(
        [&]() -> std::optional<ScriptAction> {
            if (stream.empty())
                return std::nullopt;
            ScriptAction action = stream.front();
            stream.pop_front();
            return action;
        },
        1000);
    player.knownUntil = 0;
    player.poll();
    const std::int64_t origin = player.clock();
    for (int i = 0; i < 50; ++i)
        player.poll();
    EXPECT_EQ(player.clock(), origin) << "the clock ran past what the stream is known to";
    EXPECT_TRUE(player.usedUp());

    // The host's heartbeat: known to 300 ms, nothing pending. While the game is
    // busy (its pointer readings change) the clock stays; once it waits for
    // input the clock goes to the last time known whole.
    player.knownUntil = 300;
    mouseMovedTo(10, 10);
    player.waitsAfterPointerPoll();
    player.catchUp();
    EXPECT_EQ(player.clock(), origin);
    player.waitsAfterPointerPoll();
    player.catchUp();
    EXPECT_EQ(player.clock(), origin + 299);

    const auto comes = [&](std::int64_t at, ScriptAction::Kind kind, int x, int buttons) {
        ScriptAction action;
        action.atMilliseconds = at;
        action.kind = kind;
        action.x = x;
        action.y = 50;
        action.buttons = buttons;
        stream.push_back(action);
    };
    // A move at 450 ms, and a press with a move at 452 ms, told in two parts.
    comes(450, ScriptAction::Kind::pointer, 100, 0);
    comes(452, ScriptAction::Kind::pointer, 200, 0);
    player.knownUntil = 452;
    player.refill();
    player.catchUp();  // something is pending: no jump past it
    EXPECT_EQ(player.clock(), origin + 299);
    for (int i = 0; i < 1000 && mouseDriver.x != 100; ++i)
        player.poll();
    ASSERT_EQ(mouseDriver.x, 100) << "the stream's event never came";
    EXPECT_EQ(player.clock(), origin + 450);
    for (int i = 0; i < 1000; ++i)
        player.poll();
    EXPECT_EQ(mouseDriver.x, 100) << "an event at the latest time known happened";
    EXPECT_EQ(player.clock(), origin + 451);
    mouseMovedTo(100, 60);
    EXPECT_FALSE(player.waitsAfterPointerPoll());
    EXPECT_TRUE(player.waitsForScript()) << "busy, and the next poll's input unknown";

    comes(452, ScriptAction::Kind::buttons, 0, 1);
    player.knownUntil = 453;  // the host's next beat
    EXPECT_FALSE(player.waitsForScript());
    player.poll();
    EXPECT_EQ(player.clock(), origin + 452);
    EXPECT_EQ(mouseDriver.x, 200);
    EXPECT_EQ(mouseDriver.buttons, 1)
        << "the press at 452 ms came at the poll of the move beside it";
    for (int i = 0; i < 50; ++i)
        player.poll();
    EXPECT_EQ(player.clock(), origin + 452);
}

}  // namespace
