// Playing a recorded session back into the mouse driver and the keyboard.
#include "platform/script/script_player.h"

#include <algorithm>

#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"

namespace {

// While nothing happens the program sees the same pointer and no key; only
// the time of day moves on, and the game compares it only with one it noted
// (the message line's age, up to 3 seconds). A pause longer than this is
// therefore cut to this length before the next event; the game cannot tell.
constexpr std::int64_t idleTail = 3000;

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> recorded) : actions(std::move(recorded)) {}

bool playIntoMachine(const ScriptAction& action)
{
    switch (action.kind) {
    case ScriptAction::Kind::pointer:
        mouseMovedTo(action.x, action.y);
        return true;
    case ScriptAction::Kind::buttons:
        mouseButtonsAre(action.buttons);
        return true;
    case ScriptAction::Kind::key:
        pushKey(action.text);
        return true;
    case ScriptAction::Kind::shot:
        break;
    }
    return false;
}

void ScriptPlayer::advance(std::int64_t milliseconds)
{
    clock += milliseconds;
    for (; !done() && actions[next].atMilliseconds <= clock; ++next)
        playIntoMachine(actions[next]);
}

void ScriptPlayer::pointerRead()
{
    const Reading reading{mouseDriver.x, mouseDriver.y,
                          mouseDriver.buttons | mouseDriver.pressedUnseen, keysTaken()};
    const bool unchanged = lastReading && *lastReading == reading && !keyWaiting();
    lastReading = reading;
    if (unchanged && !done())
        clock = std::max(clock, actions[next].atMilliseconds - idleTail);
}
