// The live session's clocks, shared by the window and the page.
#include "platform/live/session_clock.h"

#include <algorithm>

namespace {

// About 6.7 MB/s gives one pass of the board's slide a frame.
constexpr double videoBytesPerMillisecond = 6700;
// How far the transfers may run ahead of the video memory before they wait.
constexpr double videoAheadMilliseconds = 8;
// The polls after a change of the shown time that take no wait.
constexpr int pollsAfterTick = 4;
constexpr std::int64_t day = 24LL * 60 * 60 * 1000;

// The time of day as the game shows it, rounded to the nearest second.
std::int64_t shownSecondOf(std::int64_t milliseconds) { return (milliseconds + 500) / 1000; }

}  // namespace

std::int64_t liveJournalOffset(std::int64_t earliest, std::int64_t clockAtBegin,
                               std::int64_t timeOfDay)
{
    if (clockAtBegin < 0)
        return earliest;
    return earliest + ((timeOfDay - clockAtBegin - earliest) % day + day) % day;
}

std::int64_t SessionClock::time(double now) const
{
    return started ? offset + static_cast<std::int64_t>(now - *started) : offset;
}

bool SessionClock::start(double now)
{
    if (started)
        return false;
    started = now;
    return true;
}

void SessionClock::goLive(std::int64_t lastTime, std::int64_t clockAtBegin, std::int64_t timeOfDay,
                          double now)
{
    offset = liveJournalOffset(lastTime + 1, clockAtBegin, timeOfDay);
    started = now;
}

bool VideoPace::mustWait(double now, std::size_t bytes)
{
    busyUntil = std::max(now, busyUntil) + static_cast<double>(bytes) / videoBytesPerMillisecond;
    return busyUntil - now > videoAheadMilliseconds;
}

double IdlePoll::sleepFor(std::int64_t clock)
{
    if (quickPolls > 0) {
        --quickPolls;
        return 0;
    }
    shownSecond = shownSecondOf(clock);
    return static_cast<double>(shownSecondOf(clock) * 1000 + 500 - clock);
}

void IdlePoll::slept(std::int64_t clock)
{
    if (shownSecondOf(clock) != shownSecond)
        quickPolls = pollsAfterTick;
}
