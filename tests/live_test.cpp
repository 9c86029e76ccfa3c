// What the window and the page share of a live session: where a journal's
// times go on once a game brought back goes live, the session's clock, the
// idle poll's sleep, the video memory's pace, and the live session's input
// polls and waits, each on a clock and a wait the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/live/live_session.h"
#include "platform/live/session_clock.h"
#include "platform/script/input_record.h"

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

namespace {

// A host for the live session: its steady clock moves only as the session
// waits, a key may come at a set time during a wait, and the journal keeps
// its lines here. The time of day starts at 10:00:00 with the clock.
struct FakeHost {
    double clock = 0;
    std::vector<double> waits;
    std::vector<std::string> lines;
    InputRecorder journal;
    bool input = false, step = false, key = false;
    double keyAt = -1;  // a key comes at this time, during a wait
    int nothingPending = 0, noSleeps = 0, steps = 0;
    double wakeBy = 0;  // an idle sleep ends this soon (0: no such limit)
    LiveSession session{{
        .now = [this] { return clock; },
        .timeOfDay = [this] { return 10 * hour + static_cast<std::int64_t>(clock); },
        .wait =
            [this](double milliseconds) {
                waits.push_back(milliseconds);
                if (keyAt >= clock && keyAt <= clock + milliseconds) {
                    clock = keyAt;
                    key = true;
                    session.inputNow();
                } else {
                    clock += milliseconds;
                }
            },
        .record =
            [this](const LiveSession::Event& event, std::int64_t t) {
                if (journal.recording())
                    event(journal, t);
            },
        .inputCame = [this] { return std::exchange(input, false) || key; },
        .keyWaiting = [this] { return key; },
        .settledStep =
            [this] {
                ++steps;
                return std::exchange(step, false);
            },
        .nothingPending = [this] { ++nothingPending; },
        .idleSleep = [this](double sleep) { return wakeBy > 0 ? std::min(sleep, wakeBy) : sleep; },
        .noSleep = [this] { ++noSleeps; },
    }};

    FakeHost()
    {
        journal.start(
            [this](const std::string& line, bool) {
                lines.push_back(line);
                return true;
            },
            "test");
        journal.thinPointer(true);
        lines.clear();
    }

    bool wrote(const std::string& line) const
    {
        return std::find(lines.begin(), lines.end(), line + "\n") != lines.end();
    }
};

}  // namespace

TEST(LiveSession, TheFirstInputPollStartsTheJournalsClockMarkedWithTheTimeOfDay)
{
    FakeHost host;
    host.clock = 250;
    host.input = true;
    host.session.poll(InputPoll::pointer);
    host.session.poll(InputPoll::key);
    EXPECT_EQ(host.lines, std::vector<std::string>{"at 0.000 # clock 36000250\n"});
    host.clock = 1250;
    EXPECT_EQ(host.session.time(), 1000);
    // Live after a game brought back: the times go on after its last line,
    // and the player has only just come, so the poll does not sleep long.
    host.clock = 9000;
    host.session.goLive(4000, -1, 10 * hour);
    EXPECT_EQ(host.session.time(), 4001);
    host.session.poll(InputPoll::key);
    EXPECT_EQ(host.waits, std::vector<double>{pollWaitMilliseconds});
}

TEST(LiveSession, AKeyPollWaitsAsLittleAsInputIsRecentAndSleepsWhenNobodyPlays)
{
    const struct {
        const char* name;
        InputPoll what;
        double at;  // the poll's time; the last input was at 0
        bool input, step;
        std::vector<double> waits;
        bool flushed;  // the pointer's resting place written
        int nothingPending;
        bool noted;  // the input's time noted: a poll half a second on waits briefly
    } cases[] = {
        {"input came", InputPoll::key, 5200, true, false, {}, false, 0, true},
        {"a typed move's click", InputPoll::key, 5200, false, true, {}, false, 0, true},
        {"within a second of input",
         InputPoll::key,
         800,
         false,
         false,
         {pollWaitMilliseconds},
         false,
         1,
         false},
        {"idle: until the shown second changes",
         InputPoll::key,
         5200,
         false,
         false,
         {300},
         true,
         1,
         false},
        {"a pointer poll takes no wait",
         InputPoll::pointer,
         5200,
         false,
         false,
         {},
         false,
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.session.poll(InputPoll::pointer);  // the clock starts at 0
        host.journal.pointer(100, 1, 1);
        host.journal.pointer(150, 2, 2);  // thinned: kept back until the pointer rests
        host.lines.clear();
        host.clock = c.at;
        host.input = c.input;
        host.step = c.step;
        host.session.poll(c.what);
        EXPECT_EQ(host.waits, c.waits);
        EXPECT_EQ(host.wrote("at 0.150 pointer 2 2"), c.flushed);
        EXPECT_EQ(host.nothingPending, c.nothingPending);
        host.waits.clear();
        host.clock = c.at + 500;
        host.session.poll(InputPoll::key);
        EXPECT_EQ(host.waits.size() == 1 && host.waits[0] == pollWaitMilliseconds, c.noted);
    }
}

TEST(LiveSession, AnIdleSleepEndsWhenTheHostMustWakeAndQuickPollsFollowANewSecond)
{
    FakeHost host;
    host.session.poll(InputPoll::pointer);
    host.clock = 5200;
    host.wakeBy = 100;  // e.g. a sound device to close
    host.session.poll(InputPoll::key);
    EXPECT_EQ(host.waits, std::vector<double>{100});
    host.wakeBy = 0;
    host.session.poll(InputPoll::key);  // 10:00:05.300 until 10:00:05.500: a new second
    host.waits.clear();
    host.session.poll(InputPoll::key);
    EXPECT_EQ(host.noSleeps, 1);
    EXPECT_TRUE(host.waits.empty());
}

TEST(LiveSession, AKeyWaitTellsWhatChangedAndWaitsBriefly)
{
    FakeHost host;
    host.clock = 40;
    host.session.waitForKey();
    EXPECT_EQ(host.steps, 1);
    EXPECT_EQ(host.waits, std::vector<double>{50});
    EXPECT_EQ(host.lines, std::vector<std::string>{"at 0.000 # clock 36000040\n"});
}

TEST(LiveSession, APauseEndsAtItsDeadlineOrAtAKey)
{
    const struct {
        const char* name;
        bool keyBefore;
        double keyAt;
        std::vector<double> waits;
        double endsAt;
    } cases[] = {
        {"no key: the whole pause", false, -1, {1000}, 1000},
        {"a key during it", false, 300, {1000}, 300},
        {"a key already waiting", true, -1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.key = c.keyBefore;
        host.keyAt = c.keyAt;
        host.session.pauseOrKey(1000);
        EXPECT_EQ(host.waits, c.waits);
        EXPECT_EQ(host.clock, c.endsAt);
    }
}
