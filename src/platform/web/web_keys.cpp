// The page's keyboard and key buttons behind the keyboard, and the game's
// question told to the page (which then offers the answers).
#include "platform/machine/key_names.h"
#include "platform/machine/keyboard.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

// Whether the game waits for a key (the page then offers the answers).
EM_JS(void, webAsking, (int asking), { Module.chess.asking(!!asking); });

namespace {

// A key that types a character gives it; keys that type none give one
// control character, or 0 and the scan code for an extended key.
std::string keyOf(const EmscriptenKeyboardEvent& event)
{
    const std::string key = event.key;
    if (key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F)
        return event.ctrlKey || event.metaKey ? std::string() : key;
    return namedKey(KeyNaming::page, key);
}

}  // namespace

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*)
{
    if (event->altKey && std::string(event->key) == "Enter")
        return false;  // the page's own: full screen
    const std::string key = keyOf(*event);
    if (key.empty() || replaying())
        return false;
    if (remoteRole() != RemoteRole::alone) {
        remoteInput(ScriptAction::Kind::key, 0, 0, 0, key);
    } else {
        pushKey(key);
        journalKey(key);
        inputCame();
    }
    // The browser keeps its own function keys (reload, developer tools).
    return key.size() != 2 || key[0] != '\0' || key[1] < scanCode::f1;
}

void askingIs(bool asking)
{
    if (asking != page.asking) {
        page.asking = asking;
        webAsking(asking);
        remoteAsking(asking);
    }
}

// The page's key buttons: one key typed (a character code; 27 is Esc).
extern "C" EMSCRIPTEN_KEEPALIVE void webKeyTyped(int code)
{
    if (code <= 0 || code > 0x7E || replaying())
        return;
    const std::string key(1, static_cast<char>(code));
    if (remoteRole() != RemoteRole::alone) {
        remoteInput(ScriptAction::Kind::key, 0, 0, 0, key);
        return;
    }
    pushKey(key);
    journalKey(key);
    inputCame();
}
