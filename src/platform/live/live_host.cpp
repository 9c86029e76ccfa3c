// The local clock, the text screen on standard output, the pointer's check
// and the video memory's pace, for the window and the page.
#include "platform/live/live_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/script/input_record.h"

bool pointerMoved(int shownX, int shownY)
{
    if (!mousePointerShown())
        return shownX != -1;
    return shownX != mouseDriver.x / 2 || shownY != mouseDriver.y;
}

void hostPrintTextScreen(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

namespace {

std::optional<ScriptPlayer> replay;
bool followAfterReplay = false;  // the replay goes on following once used up
bool followingNow = false;

// The replay is used up: over, or it follows from here on.
void replayUsedUp()
{
    if (followAfterReplay)
        followingNow = true;
    else
        replay.reset();
}

}  // namespace

void replayStart(ScriptSource events, std::int64_t clock)
{
    replay.emplace(std::move(events), localClockMilliseconds());
    replay->originClock = clock;
}

bool replaying() { return replay.has_value() && !followingNow; }

ScriptPlayer::Timing replayTiming() { return replay->timing(); }

std::optional<ScriptAction> replayPendingAction() { return replay->pendingAction(); }

void replayResume(ScriptSource events, const ScriptPlayer::Timing& timing)
{
    // A guest that began following before it came back at a checkpoint
    // replays what comes after it first.
    followingNow = false;
    replay.emplace(std::move(events), timing.now);
    replay->resume(timing);
}

bool replayPollEnds(InputPoll what)
{
    replay->poll();
    if (what != InputPoll::pointer || !replay->waitsAfterPointerPoll())
        return false;
    replayUsedUp();
    return true;
}

bool replayWaitEnds()
{
    if (!replay->waitsForKey())
        return false;
    replayUsedUp();
    return true;
}

void replayThenFollow() { followAfterReplay = true; }

bool following() { return followingNow; }

bool followPoll(InputPoll what, std::int64_t knownUntil)
{
    replay->refill();
    replay->knownUntil = knownUntil;
    replay->catchUp();
    replay->poll();
    if (what == InputPoll::pointer)
        replay->waitsAfterPointerPoll();
    return replay->usedUp();
}

bool followWaitsForStream(std::int64_t knownUntil)
{
    replay->refill();
    replay->knownUntil = knownUntil;
    replay->catchUp();
    return replay->waitsForScript();
}

bool followWaitsForKey(std::int64_t knownUntil)
{
    replay->refill();
    replay->knownUntil = knownUntil;
    replay->catchUp();
    // Nothing can happen before more of the stream is known: as good as no key.
    return replay->waitsForKey() || (!replay->nextPollKnown() && !keyWaiting());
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
