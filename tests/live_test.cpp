// What the window and the page share of a live session's time: where a
// journal's times go on once a game brought back goes live, the session's
// clock, the idle poll's sleep and the video memory's pace, each on a clock
// the test sets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/live/session_clock.h"

namespace {

constexpr std::int64_t second = 1000, minute = 60 * second, hour = 60 * minute;

}  // namespace

TEST(LiveSession, AJournalsTimesGoOnMatchedToTheTimeOfDay)
{
    const struct {
        const char* name;
        std::int64_t earliest, clockAtBegin, timeOfDay, offset;
    } cases[] = {
        {"no clock mark: just after the last line", 5 * second, -1, 10 * hour, 5 * second},
        {"a minute after the game began", 5 * second, 10 * hour, 10 * hour + minute, minute},
        {"over midnight", 5 * second, 23 * hour + 59 * minute, minute, 2 * minute},
        {"the clock set back: a day on, never before the last line", 5 * second, 10 * hour,
         10 * hour, 24 * hour},
        {"the last line later than the time of day says", 90 * second, 10 * hour,
         10 * hour + minute, 24 * hour + minute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liveJournalOffset(c.earliest, c.clockAtBegin, c.timeOfDay), c.offset);
    }
}

TEST(LiveSession, TheSessionClockStartsOnceAndGoesOnAfterAGameBroughtBack)
{
    SessionClock clock;
    EXPECT_EQ(clock.time(500.0), 0);
    EXPECT_TRUE(clock.start(1000.0));
    EXPECT_FALSE(clock.start(2000.0));  // the first poll's start stands
    EXPECT_EQ(clock.time(3500.0), 2500);
    // A game brought back whose last line was at 4.0 s, begun at 10:00:00,
    // goes live at 10:01:00: a minute on from its start.
    clock.goLive(4000, 10 * hour, 10 * hour + minute, 8000.0);
    EXPECT_EQ(clock.time(8000.0), minute);
    EXPECT_EQ(clock.time(8250.0), minute + 250);
}

TEST(LiveSession, AnIdlePollSleepsUntilTheShownSecondChangesThenPollsAFewTimes)
{
    IdlePoll idle;
    // At 10:00:00.200 the game shows 10:00:00 until 10:00:00.500.
    EXPECT_EQ(idle.sleepFor(10 * hour + 200), 300);
    idle.slept(10 * hour + 510);
    std::vector<double> sleeps;
    for (int i = 0; i < 5; ++i)
        sleeps.push_back(idle.sleepFor(10 * hour + 520));
    EXPECT_EQ(sleeps, (std::vector<double>{0, 0, 0, 0, 980}));
    // A sleep that ends in the same shown second takes no quick polls.
    idle.slept(10 * hour + 530);
    EXPECT_EQ(idle.sleepFor(10 * hour + 540), 960);
}

TEST(LiveSession, TheVideoMemoryRunsAheadAWhileThenWaits)
{
    VideoPace pace;
    double now = 0;
    std::vector<double> waits;
    const auto clock = [&] { return now; };
    const auto wait = [&](double milliseconds) {
        waits.push_back(milliseconds);
        now += milliseconds;
    };
    pace.transfer(6700 * 5, clock, wait);  // 5 ms of transfers: ahead, no wait
    EXPECT_TRUE(waits.empty());
    pace.transfer(6700 * 5, clock, wait);  // 10 ms ahead: waits until it is done
    EXPECT_EQ(waits, std::vector<double>{10});
    EXPECT_EQ(now, 10);
    now += 100;  // idle meanwhile: the next transfers start afresh
    pace.transfer(6700 * 5, clock, wait);
    EXPECT_EQ(waits.size(), 1u);
}
