// Playing a script into the machine on its own clock.
#include "platform/script/script_player.h"

#include <algorithm>

#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"

namespace {

// While nothing happens the program sees the same pointer and no key; only the
// time of day moves on, and the game only compares it with one it noted
// earlier (the message line's age, which counts the polls that see another
// second, up to 3). Any idleTail of polling shows at least two different
// seconds for hundreds of polls each, so an idle stretch longer than that
// need not be polled through: the clock jumps to idleTail before the next
// action. The program cannot tell, and a wait of a day costs what one of a
// few seconds does.
constexpr std::int64_t idleTail = 3000;

}  // namespace

ScriptPlayer::ScriptPlayer(ScriptSource source, std::int64_t clock)
    : source(std::move(source)), now(clock)
{
    next = this->source ? this->source() : std::nullopt;
}

bool ScriptPlayer::nextPollKnown() const
{
    return !origin || !knownUntil || now - *origin + scriptPollMilliseconds < *knownUntil;
}

void ScriptPlayer::poll()
{
    if (nextPollKnown())
        now += scriptPollMilliseconds;
    if (!origin) {
        if (originClock)
            now = *originClock;
        origin = now;
    }
    while (next && nextActionTime() <= now) {
        const ScriptAction action = std::move(*next);
        next = source();
        ++made;
        switch (action.kind) {
        case ScriptAction::Kind::pointer:
            mouseMovedTo(action.x, action.y);
            break;
        case ScriptAction::Kind::buttons:
            mouseButtonsAre(action.buttons);
            break;
        case ScriptAction::Kind::key:
            pushKey(action.text);
            break;
        case ScriptAction::Kind::shot:
            if (onShot)
                onShot(action.text);
            break;
        }
    }
}

bool ScriptPlayer::waitsAfterPointerPoll()
{
    const Reading reading{mouseDriver.x, mouseDriver.y,
                          mouseDriver.buttons | mouseDriver.pressedUnseen, keysTaken()};
    const bool unchanged = lastReading && *lastReading == reading && !keyWaiting();
    lastReading = reading;
    readingUnchanged = unchanged;
    if (unchanged && usedUp())
        return true;
    // One more unchanged poll with actions still to come.
    if (unchanged && shortenIdle && origin)
        now = std::max(now, nextActionTime() - idleTail);
    return false;
}

bool ScriptPlayer::waitsForKey()
{
    if (usedUp() && !keyWaiting())
        return true;
    // Nothing but this wait looks at the clock until the next action.
    if (shortenIdle && !keyWaiting() && origin && next)
        now = std::max(now, nextActionTime() - scriptPollMilliseconds);
    poll();
    return false;
}

void ScriptPlayer::pause(int milliseconds)
{
    if (!keyWaiting())
        now += milliseconds;
}

void ScriptPlayer::resume(const Timing& timing)
{
    now = timing.now;
    origin = timing.origin;
    lastReading = timing.lastReading;
}

void ScriptPlayer::refill()
{
    if (!next && source)
        next = source();
}

void ScriptPlayer::catchUp()
{
    if (origin && knownUntil && !next && readingUnchanged)
        now = std::max(now, *origin + *knownUntil - scriptPollMilliseconds);
}
