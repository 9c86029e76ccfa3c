// A remote game's input: made on this device, for remote_web.h to take or
// send, and taken in by the host from this device or the other.
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/script/remote_event.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

void remoteInput(ScriptAction::Kind kind, int x, int y, int buttons, const std::string& key)
{
    remoteLocalInput(inputAction(kind, x, y, buttons, key));
}

// The buttons this device's mouse holds, and where it last was, in a remote game.
int remoteButtons = 0;

namespace {

int remoteX = -1, remoteY = -1;

}  // namespace

void remotePointer(int x, int y, int buttons)
{
    if (x != remoteX || y != remoteY)
        remoteInput(ScriptAction::Kind::pointer, x, y, 0);
    remoteX = x;
    remoteY = y;
    if (buttons != remoteButtons)
        remoteInput(ScriptAction::Kind::buttons, 0, 0, buttons);
    remoteButtons = buttons;
}

// A host takes an input event in, from this device or the other.
void takeInput(const ScriptAction& action)
{
    if (action.kind == ScriptAction::Kind::pointer) {
        mouseMovedTo(action.x, action.y);
        journalPointer();
    } else if (action.kind == ScriptAction::Kind::buttons) {
        mouseButtonsAre(action.buttons);
        journalPointer();
    } else if (action.kind == ScriptAction::Kind::key) {
        pushKey(action.text);
        journalKey(action.text);
    }
    inputCame();
}
