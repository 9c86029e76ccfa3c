// The web host: the screen handed to the page (web/page.js), which lays it
// out; the page's mouse, keyboard, taps and key buttons behind the mouse
// driver and the keyboard; the browser's clock, the FM chip's register writes
// handed to the page's sound, and waits that give the browser its turn, so
// that the page stays responsive and costs next to nothing while the game
// waits for input. Every input event goes into the journal in the browser's
// storage (platform/script/journal.h, as the window host keeps it in a file);
// after a reload the game left in progress is played back through the game
// before the page goes live, and the game is where it was.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/host.h"
#include "platform/live/live_host.h"
#include "platform/machine/control.h"
#include "platform/machine/key_names.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_picture.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "platform/script/input_record.h"
#include "platform/script/journal.h"

// The page's side (web/page.js): Module.chess holds its functions.
// Sleeps up to `ms` milliseconds, or until an input event ends the sleep.
EM_JS(void, webWait, (int ms),
      { Asyncify.handleSleep(function(wakeUp) { Module.chess.waitForEvent(ms, wakeUp); }); });
EM_JS(void, webShow, (const std::uint8_t* rgba),
      { Module.chess.show(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4)); });
// The point of the page at (x, y) in the mouse driver's 640x200 space, as
// x * 1000 + y, or -1 while the page shows no picture.
EM_JS(int, webScreenPoint, (long x, long y), {
    const point = Module.chess.screenPoint(x, y);
    return point ? point.x * 1000 + point.y : -1;
});
// The game polls for input and nothing is pending (the page counts these, so
// that a test knows when the game has taken in all it was given).
EM_JS(void, webIdle, (), { Module.chess.idle(); });
// Whether the page is played by touch (then no pointer arrow is drawn).
EM_JS(int, webTouchMode, (), { return Module.chess.touchMode() ? 1 : 0; });
// Whether the game waits for a key (the page then offers the answers).
EM_JS(void, webAsking, (int asking), { Module.chess.asking(!!asking); });
EM_JS(void, webFmWrite, (double seconds, int newBurst, int reg, int value),
      { Module.chess.fmWrite(seconds, newBurst, reg, value); });
EM_JS(void, webEnded, (const char* fatalMessage),
      { Module.chess.ended(fatalMessage ? UTF8ToString(fatalMessage) : null); });
// The journal in the browser's storage: as the last page left it (a string
// the caller frees; empty when there is none), and a line more of this
// page's, which replaces it (settled: to be kept at once).
EM_JS(char*, webJournalText, (), {
    const text = Module.chess.journalText();
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
EM_JS(void, webJournal, (const char* line, int settle),
      { Module.chess.journal(UTF8ToString(line), !!settle); });
// An FM register write made while the journal plays back: it sets the
// register, and sounds nothing.
EM_JS(void, webFmSet, (int reg, int value), { Module.chess.fmSet(reg, value); });
// Ends a wait at once (an input event came).
EM_JS(void, webWake, (), { Module.chess.wake(); });

namespace {

// The screen is drawn at most this often.
constexpr double refreshMilliseconds = 1000.0 / 60;
// While a game is brought back, the page gets its turn this often.
constexpr double replayYieldMilliseconds = 100;
// How far the FM chip's clock may run ahead of the wall clock before the
// program is held back, so that a tone takes its time as on the old machine.
constexpr double fmAheadMilliseconds = 20;

struct Page {
    std::array<std::uint32_t, 320 * 200> rgba{};  // the picture shown, bytes R, G, B, A
    unsigned events = 0;                          // input events so far
    unsigned eventsSeen = 0;                      // as many as the last key poll knew of
    bool mustPresent = true;                      // the page needs drawing whatever the screen did
    bool asking = false;                          // the game waits for a key
    bool byTouch = false;                         // the last pointer input was a tap: no arrow
    double lastPresent = -1e9;
    VideoPace video;
    double lastInput = 0;
    IdlePoll idle;
    int shownPointerX = -1, shownPointerY = -1;  // where the pointer was last drawn, -1 hidden

    // The journal, timed from the first input poll as the headless host times
    // its scripts; a game brought back goes on from its last time.
    InputRecorder journal;
    SessionClock journalClock;       // on now(), from the first input poll
    std::string copied;              // the journal's first lines: the game brought back
    std::istringstream lastJournal;  // the journal the last page left
    std::int64_t clockAtBegin = -1;  // the time of day at its game's start, -1 unknown
    bool settleJournal = true;       // settled lines are stored at once
    // Where the mouse went while a game was brought back.
    std::optional<std::pair<long, long>> mouseWhileReplaying;
    double lastYield = 0;

    // The FM chip's clock against the wall clock, from the first write of a burst.
    bool fmAnchored = false;
    std::int64_t fmChipAnchor = 0;
    double fmWallAnchor = 0;
};

Page page;

constexpr const char* screenArea = "#screen";

double now() { return emscripten_get_now(); }

void present()
{
    // The page takes bytes red, green, blue, alpha.
    const auto rgbaOf = [](const Rgb6& c) {
        return 0xFF000000u | std::uint32_t(eightBit(c.blue)) << 16 |
               std::uint32_t(eightBit(c.green)) << 8 | std::uint32_t(eightBit(c.red));
    };
    pictureOfScreen(page.rgba.data(), rgbaOf, page.shownPointerX, page.shownPointerY,
                    !page.byTouch);
    webShow(reinterpret_cast<const std::uint8_t*>(page.rgba.data()));
    screen.changed = false;
    page.mustPresent = false;
    page.lastPresent = now();
}

bool presentDue()
{
    const bool arrowDue = page.byTouch ? page.shownPointerX != -1
                                       : pointerMoved(page.shownPointerX, page.shownPointerY);
    return screen.changed || page.mustPresent || arrowDue;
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

std::int64_t journalTime() { return page.journalClock.time(now()); }

template <typename Event> void journalEvent(Event event)
{
    if (page.journal.recording())
        event(page.journal, journalTime());
}

// What the mouse driver now holds goes into the journal.
void journalPointer()
{
    journalEvent([](InputRecorder& r, std::int64_t t) {
        r.pointer(t, mouseDriver.x, mouseDriver.y);
        r.buttons(t, mouseDriver.buttons);
    });
}

void journalKey(const std::string& key)
{
    journalEvent([&](InputRecorder& r, std::int64_t t) { r.key(t, key); });
}

// The journal the last page left, and the game in progress in it: the new
// journal begins with that game's events, which are played back through the
// game before the page goes live.
void startJournal()
{
    char* text = webJournalText();
    page.lastJournal.str(text);
    std::free(text);
    const GameInProgress game = findGameInProgress(page.lastJournal);
    page.lastJournal.clear();
    const std::string date = localDate();
    const std::string header = recordingHeader;
    page.journal.start(
        [](const std::string& line, bool settle) {
            if (!page.settleJournal)
                page.copied += line;  // the game brought back comes back from its copy
            webJournal(line.c_str(), settle && page.settleJournal);
            return true;
        },
        header.substr(2) + date);
    page.journal.thinPointer(true);  // an hour of moving the mouse is not kept move by move
    const auto badLine = [](const std::string& why) {
        std::fprintf(stderr, "chess: the journal: %s\n", why.c_str());
    };
    page.settleJournal = false;  // the game's events are stored together, once copied
    recordGameInProgress(page.journal, page.lastJournal, game, date, mouseDriver.x, mouseDriver.y,
                         mouseDriver.buttons, badLine);
    page.settleJournal = true;
    webJournal("", true);
    if (!game.found)
        return;
    // The copy, thinned and without damaged lines, is what the game comes back from.
    page.lastJournal.clear();
    page.lastJournal.str(page.copied);
    page.copied.clear();
    const GameInProgress copied = findGameInProgress(page.lastJournal);
    page.lastJournal.clear();
    page.clockAtBegin = game.clockAtBegin;
    replayStart(gameInProgressEvents(page.lastJournal, copied),
                game.clockAtBegin >= 0 ? game.clockAtBegin : localClockMilliseconds());
    page.lastYield = now();
}

// The game's own restarts and ends, marked in the journal.
void markJump(Jump jump)
{
    journalEvent([&](InputRecorder& r, std::int64_t t) { recordJump(r, jump, t); });
}

// The journal's clock starts at the first input poll.
void startJournalClock()
{
    if (!page.journalClock.start(now()))
        return;
    const std::int64_t timeOfDay = localClockMilliseconds();
    journalEvent([&](InputRecorder& r, std::int64_t t) { r.clock(t, timeOfDay); });
}

// While a game is brought back, the page has its turn now and then.
void yieldWhileReplaying()
{
    if (now() - page.lastYield > replayYieldMilliseconds) {
        webWait(1);
        page.lastYield = now();
    }
}

void pointerAt(long pageX, long pageY);

// The journal's game is used up: from here the player plays, the live
// events' times going on from the game's, matched to the time of day as the
// journal's clock mark has it.
void goLive()
{
    page.journalClock.goLive(page.journal.lastTime(), page.clockAtBegin, localClockMilliseconds(),
                             now());
    page.lastJournal.str("");
    if (page.mouseWhileReplaying) {
        pointerAt(page.mouseWhileReplaying->first, page.mouseWhileReplaying->second);
        journalPointer();
    }
    page.eventsSeen = page.events;
    page.lastInput = now();
    page.byTouch = webTouchMode() != 0;
    page.mustPresent = true;
}

// The page knows where it shows the picture (and whether it is turned).
void pointerAt(long pageX, long pageY)
{
    const int point = webScreenPoint(pageX, pageY);
    if (point >= 0)
        mouseMovedTo(point / 1000, point % 1000);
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
    if (replaying()) {
        page.mouseWhileReplaying.emplace(event->clientX, event->clientY);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }
    page.byTouch = false;
    pointerAt(event->clientX, event->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        mouseButtonsAre(mouseDriver.buttons | buttonBit(event->button));
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        mouseButtonsAre(mouseDriver.buttons & ~buttonBit(event->button));
    journalPointer();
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
    if (key.empty() || replaying())
        return false;
    pushKey(key);
    journalKey(key);
    inputCame();
    // The browser keeps its own function keys (reload, developer tools).
    return key.size() != 2 || key[0] != '\0' || key[1] < scanCode::f1;
}

void listen()
{
    emscripten_set_mousedown_callback(screenArea, nullptr, true, onMouse);
    // A button let go or a move anywhere counts, over the page's buttons too.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onKey);
}

void askingIs(bool asking)
{
    if (asking != page.asking) {
        page.asking = asking;
        webAsking(asking);
    }
}

}  // namespace

// The page's taps: the pointer at (x, y) of the 640x200 space, these buttons held.
extern "C" EMSCRIPTEN_KEEPALIVE void webPointerIs(int x, int y, int buttons)
{
    if (replaying())
        return;
    page.byTouch = true;
    mouseMovedTo(std::clamp(x, 0, 639), std::clamp(y, 0, 199));
    mouseButtonsAre(buttons);
    journalPointer();
    inputCame();
}

// The page's key buttons: one key typed (a character code; 27 is Esc).
extern "C" EMSCRIPTEN_KEEPALIVE void webKeyTyped(int code)
{
    if (code <= 0 || code > 0x7E || replaying())
        return;
    const std::string key(1, static_cast<char>(code));
    pushKey(key);
    journalKey(key);
    inputCame();
}

void hostVideoTransfer(std::size_t bytes)
{
    if (!replaying())
        page.video.transfer(bytes, now, waitFor);
}

// Events come in while the program sleeps; the pointer read that follows the
// key poll in the same cycle sees what they left in the mouse driver.
void hostPollInput(InputPoll what)
{
    if (replaying()) {
        yieldWhileReplaying();
        if (!replayPollEnds(what))
            return;
        goLive();
    }
    startJournalClock();
    askingIs(false);
    if (what == InputPoll::key) {
        const double t = now();
        if (page.events != page.eventsSeen || keyWaiting()) {
            page.eventsSeen = page.events;
            page.lastInput = t;
        } else {
            webIdle();
            if (t - page.lastInput > idleAfterMilliseconds)
                page.journal.flushPointer();  // where the pointer came to rest
            if (t - page.lastInput <= idleAfterMilliseconds) {
                waitFor(pollWaitMilliseconds);
            } else if (const double sleep = page.idle.sleepFor(hostClockMilliseconds());
                       sleep > 0) {
                waitFor(sleep);
                page.idle.slept(hostClockMilliseconds());
            }
        }
    }
    presentIfDue();
}

void hostWaitForKey()
{
    if (replaying()) {
        yieldWhileReplaying();
        if (!replayWaitEnds())
            return;
        goLive();
    }
    startJournalClock();
    askingIs(true);
    waitFor(50);
}

// While a game is brought back, the title's pause is shown as it is, with
// the player's keys left out.
void hostPauseOrKey(int milliseconds)
{
    if (replaying()) {
        present();
        waitFor(milliseconds);
        replayPause(milliseconds);
        return;
    }
    const double deadline = now() + milliseconds;
    while (!keyWaiting() && now() < deadline)
        waitFor(deadline - now());
}

// A write after a silence starts a new burst, which the page's sound plays a
// little after it has it; the writes of a burst keep their chip-time spacing.
void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    if (replaying()) {
        webFmSet(reg, value);
        return;
    }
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
    if (!page.fmAnchored || replaying())
        return;
    const double due = page.fmWallAnchor + (chipMicroseconds - page.fmChipAnchor) / 1000.0;
    while (due - now() > fmAheadMilliseconds)
        waitFor(due - now() - fmAheadMilliseconds / 2);
}

int main()
{
    listen();
    startJournal();
    watchProgramJumps(markJump);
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
