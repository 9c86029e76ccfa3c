// The window's input: keys, text, the mouse over the picture (the black
// bars left out), and the window's own events; taken in at the game's polls
// and recorded into the journal and the recording.
#include <algorithm>

#include "platform/machine/control.h"
#include "platform/machine/key_names.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/script/input_record.h"
#include "platform/script/remote_event.h"
#include "platform/window/opl_audio.h"
#include "platform/window/window.h"
#include "platform/window/window_remote.h"
#include "platform/window/window_remote_take.h"

void takeKey(const std::string& key)
{
    pushKey(key);
    recordInput([&](InputRecorder& r, std::int64_t t) { r.key(t, key); });
}

void takeButtons(int buttons)
{
    mouseButtonsAre(buttons);
    recordInput([&](InputRecorder& r, std::int64_t t) { r.buttons(t, mouseDriver.buttons); });
}

void takePointer(int x, int y)
{
    mouseMovedTo(x, y);
    recordInput(
        [](InputRecorder& r, std::int64_t t) { r.pointer(t, mouseDriver.x, mouseDriver.y); });
}

namespace {

// In a remote game this device's input goes to the game's keeper instead.
bool remoteTakes(ScriptAction::Kind kind, int x, int y, int buttons, const std::string& key = {})
{
    if (windowRemoteRole() == WindowRemoteRole::alone)
        return false;
    windowRemoteInput(inputAction(kind, x, y, buttons, key));
    return true;
}

void typed(const std::string& key)
{
    if (replaying() || remoteTakes(ScriptAction::Kind::key, 0, 0, 0, key))
        return;
    takeKey(key);
}

void buttonsAre(int buttons)
{
    if (replaying() || remoteTakes(ScriptAction::Kind::buttons, 0, 0, buttons))
        return;
    takeButtons(buttons);
}

// The buttons this device's mouse holds.
int heldButtons()
{
    return windowRemoteRole() == WindowRemoteRole::alone ? mouseDriver.buttons
                                                         : windowRemoteButtons();
}

}  // namespace

void pointerAt(int windowX, int windowY)
{
    if (replaying())
        return;
    win.byKeyboard = false;
    if (windowWords().cursorSquare()) {
        windowWords().mouseMoved();
        win.mustPresent = true;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(win.window, &width, &height);
    const SDL_Rect rect = windowPictureRect(width, height);
    if (rect.w <= 0 || rect.h <= 0)
        return;
    const int x = std::clamp((windowX - rect.x) * 640 / rect.w, 0, 639);
    const int y = std::clamp((windowY - rect.y) * 200 / rect.h, 0, 199);
    // Over a black bar, on every side alike, the game's pointer waits at the
    // picture's nearest edge and the desktop's own pointer shows the mouse.
    const bool over = windowX >= rect.x && windowX < rect.x + rect.w && windowY >= rect.y &&
                      windowY < rect.y + rect.h;
    if (over != win.overPicture) {
        win.overPicture = over;
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    }
    if (!remoteTakes(ScriptAction::Kind::pointer, x, y, 0))
        takePointer(x, y);
}

void clickAt(const PointerStep& step)
{
    win.byKeyboard = true;  // no arrow drawn until the mouse moves
    if (!remoteTakes(ScriptAction::Kind::pointer, step.x, step.y, 0))
        takePointer(step.x, step.y);
    buttonsAre(step.buttons);
}

WindowWords& windowWords()
{
    static WindowWords words;
    return words;
}

namespace {

int buttonBit(Uint8 button)
{
    if (button == SDL_BUTTON_LEFT)
        return 1;
    if (button == SDL_BUTTON_RIGHT)
        return 2;
    return 0;
}

// Keys that type no text arrive as key presses: one control character, or 0
// and the scan code for an extended key.
std::string keyOf(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode code = key.keysym.sym == SDLK_KP_ENTER ? SDLK_RETURN : key.keysym.sym;
    return namedKey(KeyNaming::window, SDL_GetKeyName(code));
}

}  // namespace

void handle(const SDL_Event& event)
{
    if (windowRemoteWake(event))
        return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A tone follows input, never comes by itself: the sound device,
        // closed while nothing sounded, opens now, ahead of it.
        audioWake();
        windowWords().changed();
        break;
    default:
        break;
    }
    switch (event.type) {
    case SDL_QUIT:
        leaveProgram();  // the game in progress is kept in the journal
    case SDL_KEYDOWN:
        win.swallowText = false;
        if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)) {
            if (!event.key.repeat)
                setFullscreen(!win.fullscreen);
        } else if (event.key.keysym.sym == SDLK_m && (event.key.keysym.mod & KMOD_ALT)) {
            if (!event.key.repeat) {
                audioSetMuted(!audioMuted());
                win.mustPresent = true;  // the sign on or off
            }
            win.swallowText = true;
        } else if (replaying() ||
                   !windowWords().keyDown(event.key.keysym.sym, event.key.keysym.mod)) {
            typed(keyOf(event.key));
        } else {
            win.mustPresent = true;  // the square cursor may have moved
        }
        break;
    case SDL_TEXTINPUT: {
        if (win.swallowText) {
            win.swallowText = false;
            break;
        }
        const auto c = static_cast<unsigned char>(event.text.text[0]);
        if (c >= 0x20 && c < 0x7F && event.text.text[1] == '\0') {
            if (replaying() || !windowWords().typed(static_cast<char>(c)))
                typed(std::string(1, static_cast<char>(c)));
            else
                win.mustPresent = true;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        pointerAt(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        pointerAt(event.button.x, event.button.y);
        buttonsAre(heldButtons() | buttonBit(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        pointerAt(event.button.x, event.button.y);
        buttonsAre(heldButtons() & ~buttonBit(event.button.button));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            win.exposed = true;
            [[fallthrough]];
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // The picture was spoilt or has another size. The focus a window
            // manager offers with every click, the pointer coming and going
            // and moves of the window leave it as it is: a present for them
            // would hold back the next changed screen by a refresh.
            win.mustPresent = true;
            break;
        default:
            break;
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            const int width = event.window.data1, height = event.window.data2;
            if (width < smallestWindowWidth || height < smallestWindowHeight) {
                // Without a window manager nobody else holds the minimum size.
                SDL_SetWindowSize(win.window, std::max(width, smallestWindowWidth),
                                  std::max(height, smallestWindowHeight));
            } else if (!win.fullscreen && !(SDL_GetWindowFlags(win.window) &
                                            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                win.windowedWidth = width;
                win.windowedHeight = height;
            }
        }
        break;
    default:
        break;
    }
}

// Takes in every pending event; true when there was one.
bool handlePending()
{
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event);
        any = true;
    }
    endOnStopSignal();
    return any;
}

// Sleeps until an event comes or the time is up, waking for presents.
void waitFor(Clock::duration longest)
{
    const auto deadline = Clock::now() + longest;
    for (;;) {
        endOnStopSignal();
        presentIfDue();
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        auto wait = deadline - now;
        if (presentDue())
            wait = std::min(wait, nextPresentAt() - now);
        const int ms = std::max(
            1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) {
            // A remote game's messages are no input of this device's (what
            // they bring in says so itself).
            if (!windowRemoteWake(event)) {
                windowLive().inputNow();
                handle(event);
            }
            handlePending();
            presentIfDue();
            return;
        }
    }
}
