// The page's mouse and taps behind the mouse driver.
#include <algorithm>

#include "platform/machine/mouse_driver.h"
#include "platform/program.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"
#include "shared/board_place.h"

// The point of the page at (x, y) in the mouse driver's 640x200 space, as
// x * 1000 + y, or -1 while the page shows no picture.
EM_JS(int, webScreenPoint, (long x, long y), {
    const point = Module.chess.screenPoint(x, y);
    return point ? point.x * 1000 + point.y : -1;
});
// Whether the page is played by touch (then no pointer arrow is drawn).
EM_JS(int, webTouchMode, (), { return Module.chess.touchMode() ? 1 : 0; });

// The page knows where it shows the picture (and whether it is turned).
void pointerAt(long pageX, long pageY)
{
    const int point = webScreenPoint(pageX, pageY);
    if (point >= 0)
        mouseMovedTo(point / 1000, point % 1000);
}

namespace {

int buttonBit(unsigned short button)
{
    if (button == 0)
        return 1;
    if (button == 2)
        return 2;
    return 0;
}

}  // namespace

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void*)
{
    if (replaying()) {
        page.mouseWhileReplaying.emplace(event->clientX, event->clientY);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }
    page.byTouch = false;
    hideCursor();
    if (remoteRole() != RemoteRole::alone) {
        const int point = webScreenPoint(event->clientX, event->clientY);
        int buttons = remoteButtons;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
            buttons |= buttonBit(event->button);
        else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
            buttons &= ~buttonBit(event->button);
        if (point >= 0)
            remotePointer(point / 1000, point % 1000, buttons);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }
    pointerAt(event->clientX, event->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        mouseButtonsAre(mouseDriver.buttons | buttonBit(event->button));
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        mouseButtonsAre(mouseDriver.buttons & ~buttonBit(event->button));
    journalPointer();
    inputCame();
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

// The page's taps: the pointer at (x, y) of the 640x200 space, these buttons
// held. A press the game would throw away until the pointer moves (after N,
// a key) waits, with what follows it, for the stir it needs (typed_move.h),
// so that no tap is lost.
extern "C" EMSCRIPTEN_KEEPALIVE void webPointerIs(int x, int y, int buttons)
{
    if (replaying())
        return;
    if (remoteRole() == RemoteRole::alone &&
        (page.typedClicks.pending() || (buttons != 0 && programView().awaitingMovement))) {
        page.byTouch = true;
        page.typedClicks.step({std::clamp(x, 0, 639), std::clamp(y, 0, 199), buttons});
        inputCame();
        return;
    }
    pointerStep(x, y, buttons);
}

void pointerStep(int x, int y, int buttons)
{
    page.byTouch = true;
    if (remoteRole() != RemoteRole::alone) {
        remotePointer(std::clamp(x, 0, 639), std::clamp(y, 0, 199), buttons & 3);
        return;
    }
    mouseMovedTo(std::clamp(x, 0, 639), std::clamp(y, 0, 199));
    mouseButtonsAre(buttons);
    journalPointer();
    inputCame();
}

// Whether the point (x, y) of the 640x200 space is on the board, where a tap
// chooses or places.
extern "C" EMSCRIPTEN_KEEPALIVE int webOnBoard(int x, int y)
{
    const int dx = x / 2 - boardPlace::leftInPlay, dy = y - boardPlace::top;
    const int side = 8 * boardPlace::squareSize;
    return dx >= 0 && dx < side && dy >= 0 && dy < side ? 1 : 0;
}
