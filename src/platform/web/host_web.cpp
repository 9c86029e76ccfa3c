// The web host: the screen handed to the page (web/page.js), which lays it
// out; the page's mouse, keyboard, taps and key buttons behind the mouse
// driver and the keyboard; the browser's clock, the FM chip's register writes
// handed to the page's sound, and waits that give the browser its turn, so
// that the page stays responsive and costs next to nothing while the game
// waits for input. Every input event goes into a journal in the browser's
// storage, a replay script as `chess --record` writes it; after a reload the
// journal is played back at once after the title, and the game is where it was.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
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
#include "platform/script/input_script.h"
#include "platform/script/script_player.h"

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
// The journal of this run of the program: a line more, all of it (a string
// the caller frees; empty when there is none), or none any more.
EM_JS(void, webJournal, (const char* line), { Module.chess.journal(UTF8ToString(line)); });
EM_JS(char*, webJournalText, (), {
    const text = Module.chess.journalText();
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
EM_JS(void, webJournalClear, (), { Module.chess.journalClear(); });
// An FM register write made while the journal plays back: it sets the
// register, and sounds nothing.
EM_JS(void, webFmSet, (int reg, int value), { Module.chess.fmSet(reg, value); });
// Ends a wait at once (an input event came).
EM_JS(void, webWake, (), { Module.chess.wake(); });

namespace {

// A key poll with nothing pending sleeps until an event comes, but no longer
// than this; after a second without input it sleeps longer. An event ends
// the sleep at once, so input is not delayed.
constexpr int pollWaitMilliseconds = 4;
constexpr int idlePollWaitMilliseconds = 100;
constexpr double idleAfterMilliseconds = 1000;
// The screen is drawn at most this often.
constexpr double refreshMilliseconds = 1000.0 / 60;
// While the journal plays back, each key poll moves its clock on by this,
// and the page gets its turn this often.
constexpr std::int64_t replayPollMilliseconds = 2;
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
    int shownPointerX = -1, shownPointerY = -1;  // where the pointer was last drawn, -1 hidden

    // The journal: recorded from the first input poll of each run of the
    // program, its clock going on from where a played-back journal ended.
    std::optional<InputRecorder> journal;
    bool polled = false;         // this run of the program has polled for input
    double journalStart = 0;     // now() when the journal's clock was 0
    ScriptPlayer replay;         // a journal to play back, or playing back
    bool replayPending = false;  // ... at the first input poll
    bool replaying = false;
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

std::int64_t journalTime() { return static_cast<std::int64_t>(now() - page.journalStart); }

void journalLine(const std::string& line) { webJournal(line.c_str()); }

void journalOpen(const std::string& comment)
{
    page.journal.emplace();
    page.journal->open(journalLine, comment);
}

void journalKey(const std::string& key)
{
    if (page.journal)
        page.journal->key(journalTime(), key);
}

// What the mouse driver now holds goes into the journal.
void journalPointer()
{
    if (!page.journal)
        return;
    page.journal->pointer(journalTime(), mouseDriver.x, mouseDriver.y);
    page.journal->buttons(journalTime(), mouseDriver.buttons);
}

// The journal kept from an earlier page, to be played back; a journal that
// cannot be read is dropped.
void takeJournal()
{
    char* text = webJournalText();
    const std::string journal = text;
    std::free(text);
    if (journal.empty())
        return;
    try {
        page.replay = ScriptPlayer(parseInputScript(journal));
        page.replayPending = true;
    } catch (const ScriptError& error) {
        std::fprintf(stderr, "chess: the journal of the game in progress is dropped: %s\n",
                     error.message.c_str());
        webJournalClear();
    }
}

// The first input poll of a run of the program: the journal begins, or an
// earlier one plays back first.
void firstPoll()
{
    page.polled = true;
    if (page.replayPending) {
        page.replayPending = false;
        page.replaying = true;
        page.lastYield = now();
        return;
    }
    page.journalStart = now();
    journalOpen("chess in a browser");
    journalPointer();  // where the pointer stands when the game first looks
}

// One poll while the journal plays back: no waiting and no drawing; live
// input counts only once it is done.
void replayPoll(InputPoll what)
{
    if (what == InputPoll::key)
        page.replay.advance(replayPollMilliseconds);
    else
        page.replay.pointerRead();
    if (now() - page.lastYield > replayYieldMilliseconds) {
        webWait(1);
        page.lastYield = now();
    }
    if (!page.replay.done())
        return;
    page.replaying = false;
    page.journalStart = now() - static_cast<double>(page.replay.elapsed());
    journalOpen("");
    page.eventsSeen = page.events;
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
    if (page.replaying)
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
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
    if (key.empty() || page.replaying)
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
    if (page.replaying)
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
    if (code <= 0 || code > 0x7E || page.replaying)
        return;
    const std::string key(1, static_cast<char>(code));
    pushKey(key);
    journalKey(key);
    inputCame();
}

void hostVideoTransfer(std::size_t bytes)
{
    if (!page.replaying)
        page.video.transfer(bytes, now, waitFor);
}

// Events come in while the program sleeps; the pointer read that follows the
// key poll in the same cycle sees what they left in the mouse driver.
void hostPollInput(InputPoll what)
{
    if (!page.polled)
        firstPoll();
    if (page.replaying) {
        replayPoll(what);
        return;
    }
    askingIs(false);
    if (what == InputPoll::key) {
        const double t = now();
        if (page.events != page.eventsSeen || keyWaiting()) {
            page.eventsSeen = page.events;
            page.lastInput = t;
        } else {
            webIdle();
            waitFor(t - page.lastInput > idleAfterMilliseconds ? idlePollWaitMilliseconds
                                                               : pollWaitMilliseconds);
        }
    }
    presentIfDue();
}

void hostWaitForKey()
{
    if (page.replaying) {
        replayPoll(InputPoll::key);
        return;
    }
    askingIs(true);
    waitFor(50);
}

// The title's pause: in a restarted program, the journal begins anew.
void hostPauseOrKey(int milliseconds)
{
    if (page.polled && !page.replaying) {
        page.polled = false;
        page.journal.reset();
        webJournalClear();
    }
    const double deadline = now() + milliseconds;
    while (!keyWaiting() && now() < deadline)
        waitFor(deadline - now());
}

// A write after a silence starts a new burst, which the page's sound plays a
// little after it has it; the writes of a burst keep their chip-time spacing.
void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    if (page.replaying) {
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
    if (!page.fmAnchored || page.replaying)
        return;
    const double due = page.fmWallAnchor + (chipMicroseconds - page.fmChipAnchor) / 1000.0;
    while (due - now() > fmAheadMilliseconds)
        waitFor(due - now() - fmAheadMilliseconds / 2);
}

int main()
{
    listen();
    takeJournal();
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
