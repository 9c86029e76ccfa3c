// The web host: the screen in a canvas of the page, sharp and in 4:3, the
// page's mouse and keyboard behind the mouse driver, the browser's clock, the
// FM chip's register writes handed to the page's sound, and waits that give
// the browser its turn, so that the page stays responsive and costs next to
// nothing while the game waits for input.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

#include "platform/host.h"
#include "platform/live/live_host.h"
#include "platform/machine/control.h"
#include "platform/machine/key_names.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/picture_rect.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_picture.h"
#include "platform/platform.h"
#include "platform/program.h"

// The page's side (web/page.js): Module.chess holds its functions.
// Sleeps up to `ms` milliseconds, or until an input event ends the sleep.
EM_JS(void, webWait, (int ms),
      { Asyncify.handleSleep(function(wakeUp) { Module.chess.waitForEvent(ms, wakeUp); }); });
EM_JS(void, webShow, (const std::uint8_t* rgba),
      { Module.chess.show(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4)); });
EM_JS(void, webPlace, (int x, int y, int w, int h, int scale),
      { Module.chess.place(x, y, w, h, scale); });
EM_JS(double, webPixelRatio, (), { return window.devicePixelRatio || 1; });
EM_JS(void, webFmWrite, (double seconds, int newBurst, int reg, int value),
      { Module.chess.fmWrite(seconds, newBurst, reg, value); });
EM_JS(void, webEnded, (const char* fatalMessage),
      { Module.chess.ended(fatalMessage ? UTF8ToString(fatalMessage) : null); });
// Ends a wait at once (an input event came).
EM_JS(void, webWake, (), { Module.chess.wake(); });

namespace {

// A key poll with nothing pending sleeps until an event comes, but no longer
// than this; after a second without input it sleeps as IdlePoll says. An
// event ends the sleep at once, so input is not delayed.
constexpr int pollWaitMilliseconds = 4;
constexpr double idleAfterMilliseconds = 1000;
// The screen is drawn at most this often.
constexpr double refreshMilliseconds = 1000.0 / 60;
// How far the FM chip's clock may run ahead of the wall clock before the
// program is held back, so that a tone takes its time as on the old machine.
constexpr double fmAheadMilliseconds = 20;

using Rect = PictureRect;

struct Page {
    std::array<std::uint32_t, 320 * 200> rgba{};  // the picture shown, bytes R, G, B, A
    unsigned events = 0;                          // input events so far
    unsigned eventsSeen = 0;                      // as many as the last key poll knew of
    bool mustPresent = true;                      // the page needs drawing whatever the screen did
    bool mustPlace = true;                        // the page's size changed
    Rect picture{0, 0, 320, 240};                 // the 4:3 picture in the page's screen area
    double lastPresent = -1e9;
    VideoPace video;
    double lastInput = 0;
    IdlePoll idle;
    int shownPointerX = -1, shownPointerY = -1;  // where the pointer was last drawn, -1 hidden

    // The FM chip's clock against the wall clock, from the first write of a burst.
    bool fmAnchored = false;
    std::int64_t fmChipAnchor = 0;
    double fmWallAnchor = 0;
};

Page page;

constexpr const char* screenArea = "#screen";

double now() { return emscripten_get_now(); }

// The canvas is a whole multiple of the screen, drawn with sharp pixels, and
// the browser scales it smoothly to the picture's size.
void placeCanvas()
{
    double width = 0, height = 0;
    emscripten_get_element_css_size(screenArea, &width, &height);
    page.picture = pictureRect(static_cast<int>(width), static_cast<int>(height));
    const double ratio = webPixelRatio();
    const int scale = std::max({1, static_cast<int>((page.picture.w * ratio + 319) / 320),
                                static_cast<int>((page.picture.h * ratio + 199) / 200)});
    webPlace(page.picture.x, page.picture.y, page.picture.w, page.picture.h, scale);
    page.mustPlace = false;
    page.mustPresent = true;
}

void present()
{
    if (page.mustPlace)
        placeCanvas();
    // The page takes bytes red, green, blue, alpha.
    const auto rgbaOf = [](const Rgb6& c) {
        return 0xFF000000u | std::uint32_t(eightBit(c.blue)) << 16 |
               std::uint32_t(eightBit(c.green)) << 8 | std::uint32_t(eightBit(c.red));
    };
    pictureOfScreen(page.rgba.data(), rgbaOf, page.shownPointerX, page.shownPointerY);
    webShow(reinterpret_cast<const std::uint8_t*>(page.rgba.data()));
    screen.changed = false;
    page.mustPresent = false;
    page.lastPresent = now();
}

bool presentDue()
{
    return screen.changed || page.mustPresent || page.mustPlace ||
           pointerMoved(page.shownPointerX, page.shownPointerY);
}

void presentIfDue()
{
    if (presentDue() && now() - page.lastPresent >= refreshMilliseconds)
        present();
}

// Sleeps until an event comes or the time is up, waking for presents.
void waitFor(double milliseconds)
{
    const double deadline = now() + milliseconds;
    const unsigned events = page.events;
    for (;;) {
        presentIfDue();
        const double left = deadline - now();
        if (left <= 0)
            return;
        double wait = left;
        if (presentDue())
            wait = std::min(wait, page.lastPresent + refreshMilliseconds - now());
        webWait(std::max(1, static_cast<int>(wait + 0.999)));
        if (page.events != events) {
            page.lastInput = now();
            presentIfDue();
            return;
        }
    }
}

void inputCame()
{
    ++page.events;
    webWake();
}

// The screen area fills the page from its top left corner, so the pointer's
// place in the page is its place in the area.
void pointerAt(long areaX, long areaY)
{
    const Rect& r = page.picture;
    if (r.w <= 0 || r.h <= 0)
        return;
    const int x = static_cast<int>((areaX - r.x) * 640 / r.w);
    const int y = static_cast<int>((areaY - r.y) * 200 / r.h);
    mouseMovedTo(std::clamp(x, 0, 639), std::clamp(y, 0, 199));
}

int buttonBit(unsigned short button)
{
    if (button == 0)
        return 1;
    if (button == 2)
        return 2;
    return 0;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void*)
{
    pointerAt(event->clientX, event->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        mouseButtonsAre(mouseDriver.buttons | buttonBit(event->button));
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        mouseButtonsAre(mouseDriver.buttons & ~buttonBit(event->button));
    inputCame();
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

// A key that types a character gives it; keys that type none give one
// control character, or 0 and the scan code for an extended key.
std::string keyOf(const EmscriptenKeyboardEvent& event)
{
    const std::string key = event.key;
    if (key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F)
        return event.ctrlKey || event.metaKey ? std::string() : key;
    return namedKey(KeyNaming::page, key);
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*)
{
    if (event->altKey && std::string(event->key) == "Enter")
        return false;  // the page's own: full screen
    const std::string key = keyOf(*event);
    if (key.empty())
        return false;
    pushKey(key);
    inputCame();
    // The browser keeps its own function keys (reload, developer tools).
    return key.size() != 2 || key[0] != '\0' || key[1] < scanCode::f1;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*)
{
    page.mustPlace = true;
    inputCame();
    return false;
}

EM_BOOL onFullscreen(int, const EmscriptenFullscreenChangeEvent*, void*)
{
    page.mustPlace = true;
    inputCame();
    return false;
}

void listen()
{
    emscripten_set_mousedown_callback(screenArea, nullptr, true, onMouse);
    // A button let go or a move anywhere counts, over the page's buttons too.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true,
                                             onFullscreen);
}

}  // namespace

void hostVideoTransfer(std::size_t bytes) { page.video.transfer(bytes, now, waitFor); }

// Events come in while the program sleeps; the pointer read that follows the
// key poll in the same cycle sees what they left in the mouse driver.
void hostPollInput(InputPoll what)
{
    if (what == InputPoll::key) {
        const double t = now();
        if (page.events != page.eventsSeen || keyWaiting()) {
            page.eventsSeen = page.events;
            page.lastInput = t;
        } else {
            if (t - page.lastInput <= idleAfterMilliseconds) {
                waitFor(pollWaitMilliseconds);
            } else if (const double sleep = page.idle.sleepFor(); sleep > 0) {
                waitFor(sleep);
                page.idle.slept();
            }
        }
    }
    presentIfDue();
}

void hostWaitForKey() { waitFor(50); }

void hostPauseOrKey(int milliseconds)
{
    const double deadline = now() + milliseconds;
    while (!keyWaiting() && now() < deadline)
        waitFor(deadline - now());
}

// A write after a silence starts a new burst, which the page's sound plays a
// little after it has it; the writes of a burst keep their chip-time spacing.
void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    const double t = now();
    const double due = page.fmWallAnchor + (chipMicroseconds - page.fmChipAnchor) / 1000.0;
    const bool newBurst = !page.fmAnchored || due < t;
    if (newBurst) {
        page.fmAnchored = true;
        page.fmChipAnchor = chipMicroseconds;
        page.fmWallAnchor = t;
    }
    webFmWrite((chipMicroseconds - page.fmChipAnchor) / 1e6, newBurst, reg, value);
}

void hostFmClock(std::int64_t chipMicroseconds)
{
    if (!page.fmAnchored)
        return;
    const double due = page.fmWallAnchor + (chipMicroseconds - page.fmChipAnchor) / 1000.0;
    while (due - now() > fmAheadMilliseconds)
        waitFor(due - now() - fmAheadMilliseconds / 2);
}

int main()
{
    listen();
    std::string fatal;
    try {
        if (chdir("/data") != 0)
            fatalError("No data files", "/data");
        runProgram();
    } catch (const FatalError& error) {
        std::fprintf(stderr, "chess: %s\n", error.message.c_str());
        fatal = error.message;
    } catch (const std::exception& failure) {
        fatal = std::string("Internal error: ") + failure.what();
        std::fprintf(stderr, "chess: %s\n", fatal.c_str());
    } catch (const ProgramJump&) {
        // ended before the game began
    }
    if (presentDue())
        present();
    webEnded(fatal.empty() ? nullptr : fatal.c_str());
    return fatal.empty() ? 0 : 1;
}
