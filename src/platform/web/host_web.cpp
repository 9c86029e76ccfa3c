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
#include "platform/live/live_session.h"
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
#include "platform/web/remote_web.h"
#include "platform/words/game_words.h"
#include "platform/words/typed_move.h"
#include "shared/board_place.h"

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
// The game in words (web/access.js): `kind` is "said" (what an event
// changed), "panel" (what the panel says now), "position" (where the pieces
// stand) or "problem" (a typed move that is none).
EM_JS(void, webWords, (const char* kind, const char* text),
      { Module.chess.words(UTF8ToString(kind), UTF8ToString(text)); });
// The move typed in the page's move field (a string the caller frees).
EM_JS(char*, webTypedText, (), {
    const text = Module.chess.typedText();
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});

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
    int shownPointerX = -1, shownPointerY = -1;  // where the pointer was last drawn, -1 hidden

    // The journal, timed from the first input poll as the headless host times
    // its scripts; a game brought back goes on from its last time.
    InputRecorder journal;
    std::string copied;              // the journal's first lines: the game brought back
    std::istringstream lastJournal;  // the journal the last page left
    std::int64_t clockAtBegin = -1;  // the time of day at its game's start, -1 unknown
    bool settleJournal = true;       // settled lines are stored at once
    // Where the mouse went while a game was brought back.
    std::optional<std::pair<long, long>> mouseWhileReplaying;
    double lastYield = 0;

    // The game told in words, and the clicks of moves typed in the move field.
    GameTeller teller;
    std::string panelSaid;
    TypedMoveClicks typedClicks;

    // The FM chip's clock against the wall clock, from the first write of a burst.
    bool fmAnchored = false;
    std::int64_t fmChipAnchor = 0;
    double fmWallAnchor = 0;
};

Page page;

constexpr const char* screenArea = "#screen";

double now() { return emscripten_get_now(); }

// The page's live session: the journal's clock, the time of the last input
// and the input polls and waits.
LiveSession& live();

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
    page.teller.changed();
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
            live().inputNow();
            presentIfDue();
            return;
        }
    }
}

void inputCame()
{
    ++page.events;
    page.teller.changed();
    webWake();
}

// The game waits with nothing pending: what changed is told, and the next
// click of a typed move is made (true then).
bool settledStep();

std::int64_t journalTime() { return live().time(); }

void journalEvent(const LiveSession::Event& event) { live().record(event); }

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

void followHost(const GameInProgress& game);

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
    if (remoteRole() == RemoteRole::guest) {
        followHost(game);
        return;
    }
    const std::string date = localDate();
    const std::string header = recordingHeader;
    page.journal.start(
        [](const std::string& line, bool settle) {
            if (!page.settleJournal)
                page.copied += line;  // the game brought back comes back from its copy
            webJournal(line.c_str(), settle && page.settleJournal);
            remoteJournalLine(line);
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

// A remote game's guest keeps no journal of its own: the page keeps the
// host's stream, and the game it has so far is played back, then followed
// as the stream goes on.
void followHost(const GameInProgress& game)
{
    page.clockAtBegin = game.clockAtBegin;
    replayThenFollow();
    ScriptSource kept;
    if (game.found)
        kept = gameInProgressEvents(page.lastJournal, game);
    replayStart(remoteStream(std::move(kept)),
                game.clockAtBegin >= 0 ? game.clockAtBegin : localClockMilliseconds());
    page.lastYield = now();
}

// The game's own restarts and ends, marked in the journal.
void markJump(Jump jump)
{
    journalEvent([&](InputRecorder& r, std::int64_t t) { recordJump(r, jump, t); });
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
    live().goLive(page.journal.lastTime(), page.clockAtBegin, localClockMilliseconds());
    page.lastJournal.str("");
    if (page.mouseWhileReplaying) {
        pointerAt(page.mouseWhileReplaying->first, page.mouseWhileReplaying->second);
        journalPointer();
    }
    page.eventsSeen = page.events;
    page.byTouch = webTouchMode() != 0;
    page.mustPresent = true;
}

// A guest's replay of the game it kept is used up: from here it follows the
// host's stream as it comes, drawing and sounding as a live page does.
void goFollow()
{
    page.eventsSeen = page.events;
    live().inputNow();
    page.byTouch = webTouchMode() != 0;
    page.mustPresent = true;
}

// An input poll of a guest: what of the stream is due happens; while nothing
// is pending it sleeps as a live page does, until more of the stream comes.
void followStream(InputPoll what)
{
    const bool nothingPending = followPoll(what, remoteKnownUntil());
    if (what == InputPoll::key) {
        if (!nothingPending || page.events != page.eventsSeen) {
            page.eventsSeen = page.events;
            live().inputNow();
        } else {
            webIdle();
            waitFor(live().idle() ? 50 : pollWaitMilliseconds);
        }
    }
    presentIfDue();
}

// A remote game's input made here, for remote_web.h to take or send.
void remoteInput(ScriptAction::Kind kind, int x, int y, int buttons, const std::string& key = {})
{
    ScriptAction action;
    action.kind = kind;
    action.x = x;
    action.y = y;
    action.buttons = buttons;
    action.text = key;
    remoteLocalInput(action);
}

// The buttons this device's mouse holds, and where it last was, in a remote game.
int remoteButtons = 0;
int remoteX = -1, remoteY = -1;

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
        remoteAsking(asking);
    }
}

}  // namespace

// The page's taps: the pointer at (x, y) of the 640x200 space, these buttons held.
extern "C" EMSCRIPTEN_KEEPALIVE void webPointerIs(int x, int y, int buttons)
{
    if (replaying())
        return;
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

namespace {

void tellSettled()
{
    const auto said = page.teller.settled(programView);
    if (!said)
        return;
    for (const std::string& sentence : *said)
        webWords("said", sentence.c_str());
    if (const std::string panel = panelWords(page.teller.view()); panel != page.panelSaid) {
        page.panelSaid = panel;
        webWords("panel", panel.c_str());
    }
}

bool settledStep()
{
    presentIfDue();  // what the event changed is drawn before it is told
    if (!page.typedClicks.pending())
        tellSettled();  // a typed move is told once all its clicks are made
    const std::optional<PointerStep> step = page.typedClicks.next(programView());
    if (const std::string problem = page.typedClicks.late(); !problem.empty())
        webWords("said", problem.c_str());
    if (!step)
        return false;
    webPointerIs(step->x, step->y, step->buttons);  // as a tap: no arrow drawn
    return true;
}

LiveSession& live()
{
    static LiveSession session({
        .now = now,
        .timeOfDay = hostClockMilliseconds,
        .wait = waitFor,
        .record =
            [](const LiveSession::Event& event, std::int64_t t) {
                if (page.journal.recording())
                    event(page.journal, t);
            },
        .inputCame =
            [] {
                const bool came = page.events != page.eventsSeen || keyWaiting();
                page.eventsSeen = page.events;
                return came;
            },
        .keyWaiting = keyWaiting,
        .settledStep = settledStep,
        .nothingPending = webIdle,
        .idleSleep = {},
        .noSleep = {},
    });
    return session;
}

}  // namespace

// The page's move field: the move typed there is played by its two clicks,
// or the page is told why it is none.
extern "C" EMSCRIPTEN_KEEPALIVE void webTypedMove()
{
    char* text = webTypedText();
    const std::string typed = text;
    std::free(text);
    if (replaying())
        return;
    if (const std::string why = page.typedClicks.enter(typed, programView()); !why.empty()) {
        webWords("problem", why.c_str());
        return;
    }
    inputCame();
}

// The page's "read the position": where the pieces stand now.
extern "C" EMSCRIPTEN_KEEPALIVE void webReadPosition()
{
    webWords("position", positionWords(gameViewOf(programView())).c_str());
}

// Whether the point (x, y) of the 640x200 space is on the board, where a tap
// chooses or places.
extern "C" EMSCRIPTEN_KEEPALIVE int webOnBoard(int x, int y)
{
    const int dx = x / 2 - boardPlace::leftInPlay, dy = y - boardPlace::top;
    const int side = 8 * boardPlace::squareSize;
    return dx >= 0 && dx < side && dy >= 0 && dy < side ? 1 : 0;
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
        if (following())
            goFollow();
        else
            goLive();
    }
    askingIs(false);
    if (following()) {
        followStream(what);
        return;
    }
    live().poll(what);
    presentIfDue();
}

void hostWaitForKey()
{
    if (replaying()) {
        yieldWhileReplaying();
        if (!replayWaitEnds())
            return;
        if (following())
            goFollow();
        else
            goLive();
    }
    askingIs(true);
    if (following()) {
        if (followWaitsForKey(remoteKnownUntil()))
            waitFor(50);
        presentIfDue();
        return;
    }
    live().waitForKey();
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
    live().pauseOrKey(milliseconds);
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
    remoteBegin({.take = takeInput, .journalTime = journalTime, .wake = inputCame});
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
