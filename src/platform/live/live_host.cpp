// The local clock, the text screen on standard output, the pointer's check
// and the video memory's pace, for the window and the page.
#include "platform/live/live_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/host.h"
#include "platform/machine/mouse_driver.h"
#include "platform/script/input_record.h"

namespace {

// About 6.7 MB/s gives one pass of the board's slide a frame.
constexpr double videoBytesPerMillisecond = 6700;
// How far the transfers may run ahead of the video memory before they wait.
constexpr double videoAheadMilliseconds = 8;
// The polls after a change of the shown time that take no wait.
constexpr int pollsAfterTick = 4;

// The time of day as the game shows it, rounded to the nearest second.
std::int64_t shownSecondOf(std::int64_t milliseconds) { return (milliseconds + 500) / 1000; }

}  // namespace

bool pointerMoved(int shownX, int shownY)
{
    if (!mousePointerShown())
        return shownX != -1;
    return shownX != mouseDriver.x / 2 || shownY != mouseDriver.y;
}

bool VideoPace::mustWait(double now, std::size_t bytes)
{
    busyUntil = std::max(now, busyUntil) + static_cast<double>(bytes) / videoBytesPerMillisecond;
    return busyUntil - now > videoAheadMilliseconds;
}

void hostPrintTextScreen(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

namespace {

std::optional<ScriptPlayer> replay;

}  // namespace

void replayStart(ScriptSource events, std::int64_t clock)
{
    replay.emplace(std::move(events), localClockMilliseconds());
    replay->originClock = clock;
}

bool replaying() { return replay.has_value(); }

bool replayPollEnds(InputPoll what)
{
    replay->poll();
    if (what != InputPoll::pointer || !replay->waitsAfterPointerPoll())
        return false;
    replay.reset();
    return true;
}

bool replayWaitEnds()
{
    if (!replay->waitsForKey())
        return false;
    replay.reset();
    return true;
}

void replayPause(int milliseconds) { replay->pause(milliseconds); }

std::int64_t hostClockMilliseconds() { return replay ? replay->clock() : localClockMilliseconds(); }

std::int64_t localClockMilliseconds()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms;
}

double IdlePoll::sleepFor()
{
    if (quickPolls > 0) {
        --quickPolls;
        return 0;
    }
    const std::int64_t now = hostClockMilliseconds();
    shownSecond = shownSecondOf(now);
    return static_cast<double>(shownSecondOf(now) * 1000 + 500 - now);
}

void IdlePoll::slept()
{
    if (shownSecondOf(hostClockMilliseconds()) != shownSecond)
        quickPolls = pollsAfterTick;
}

std::int64_t liveJournalOffset(std::int64_t earliest, std::int64_t clockAtBegin)
{
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000;
    if (clockAtBegin < 0)
        return earliest;
    return earliest + ((localClockMilliseconds() - clockAtBegin - earliest) % day + day) % day;
}

std::string localDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y.%m.%d %H:%M:%S", &local);
    return text;
}

void recordJump(InputRecorder& recorder, Jump jump, std::int64_t t)
{
    if (jump == Jump::restart)
        recorder.programStart(t, localDate(), mouseDriver.x, mouseDriver.y, mouseDriver.buttons);
    else if (jump == Jump::end)
        recorder.gameOver(t);
}
