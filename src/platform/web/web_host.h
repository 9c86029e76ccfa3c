// The web host's files and what they share: the page's state (below), the
// picture and its present (web_present.cpp), the waits and the live session
// (web_waits.cpp), the journal in the browser's storage (web_journal.cpp), a
// remote guest's following of the host's stream (web_follow.cpp), a remote
// game's input made here or taken in (web_remote_input.cpp), the mouse and
// taps (web_mouse.cpp), the keys and the key buttons (web_keys.cpp), the
// game told in words (web_words.cpp), the move field (web_typed_move.cpp),
// the FM chip's writes handed to the page's sound (web_sound.cpp), the
// host.h functions of input and waiting (host_web.cpp) and the program's
// start (web_main.cpp). The page's side is web/page.js and the files it
// imports: Module.chess holds its functions.
#pragma once

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/live/live_host.h"
#include "platform/live/live_session.h"
#include "platform/script/input_record.h"
#include "platform/script/input_script.h"
#include "platform/script/journal.h"
#include "platform/script/journal_tail.h"
#include "platform/words/board_talk.h"
#include "platform/words/game_words.h"
#include "platform/words/typed_move.h"

// The page's functions that more than one of the host's files calls (each is
// defined with its JavaScript in the file named beside it).
extern "C" {
// Sleeps up to `ms` milliseconds, or until an input event ends the sleep (web_waits.cpp).
void webWait(int ms) EM_IMPORT(webWait);
// Ends a sleep at once (web_waits.cpp).
void webWake() EM_IMPORT(webWake);
// Whether the page is played by touch (web_mouse.cpp).
int webTouchMode() EM_IMPORT(webTouchMode);
// The game in words (web_words.cpp).
void webWords(const char* kind, const char* text) EM_IMPORT(webWords);
// A line of the journal into the browser's storage, settled: kept at once (web_journal.cpp).
void webJournal(const char* line, int settle) EM_IMPORT(webJournal);
}

// The screen is drawn at most this often.
constexpr double refreshMilliseconds = 1000.0 / 60;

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
    JournalTail lastJournal;         // the journal the last page left, as far as it was read
    std::int64_t clockAtBegin = -1;  // the time of day at its game's start, -1 unknown
    bool settleJournal = true;       // settled lines are stored at once
    // Where the mouse went while a game was brought back.
    std::optional<std::pair<long, long>> mouseWhileReplaying;
    double lastYield = 0;

    // The game told in words, and the clicks of moves typed in the move field.
    GameTeller teller;
    std::string panelSaid;
    TypedMoveClicks typedClicks;
    BoardCursor cursor;         // the square cursor that the arrow keys walk
    std::size_t movesTold = 0;  // the moves the page's move list holds
    bool fewerWords = false;    // only the other side's moves, refusals, check, questions
    int ownSide = 0;            // the side whose move was last made from this page's keys
    bool lessMotion = false;    // the board's slide not shown
    bool moreContrast = false;  // the pieces outlined

    // The FM chip's clock against the wall clock, from the first write of a burst.
    bool fmAnchored = false;
    std::int64_t fmChipAnchor = 0;
    double fmWallAnchor = 0;
};

extern Page page;

inline double now() { return emscripten_get_now(); }

// The picture (web_present.cpp): the present, whether one is due, and the
// present if it is due and may come.
void present();
bool presentDue();
void presentIfDue();

// The waits (web_waits.cpp): the page's live session (the journal's clock,
// the time of the last input and the input polls and waits); a sleep until
// an event comes or the time is up, waking for presents; an input event
// came; while a game is brought back, the page's turn now and then.
LiveSession& live();
void waitFor(double milliseconds);
void inputCame();
// The game polled for input and nothing was pending: counted for the page
// (its tests and a remote game's digests) once the game waits in its input
// wait with every event taken in.
void idlePoll();
void yieldWhileReplaying();

// The journal (web_journal.cpp): the time up to which it is written, an event, what the mouse
// driver holds, a key; the journal the last page left and the game in it brought back; the game's
// own jumps marked; the page going live.
std::int64_t journalTime();
void journalEvent(const LiveSession::Event& event);
void journalPointer();
void journalKey(const std::string& key);
// The journal the last page left, into lastJournal from the stored part that holds its byte
// `from` on (the page waits while the browser's storage reads it).
void readStoredJournal(std::int64_t from);
void startJournal();
void markJump(Jump jump);
void goLive();
// The checkpoints (web_checkpoint.cpp): a line of this page's journal
// written; the game brought back from its newest checkpoint, this page's
// journal going on from the stored one (false: none matches); the stored
// journal's latest time then; the checkpoints forgotten (a game ended); the
// page going live.
void journalLineWritten(const std::string& line);
bool resumeFromCheckpoint(const std::string& date);
std::int64_t keptJournalLastTime();
void replayingWholeGame(const GameInProgress& game);
void forgetCheckpoints();
void checkpointsGoLive();

// A remote guest (web_follow.cpp): its game begins at the host's
// checkpoint, when it was sent one, at the first settled moment.
void followHost(const GameInProgress& game);
void followSettled();
void goFollow();
void followStream(InputPoll what);

// A remote game's input (web_remote_input.cpp): made here, for remote_web.h
// to take or send; the pointer and buttons of this device's mouse; an input
// event taken in, from this device or the other.
void remoteInput(ScriptAction::Kind kind, int x, int y, int buttons, const std::string& key = {});
void remotePointer(int x, int y, int buttons);
extern int remoteButtons;
void takeInput(const ScriptAction& action);

// The mouse (web_mouse.cpp): the page's point put in the mouse driver, and
// the mouse's events.
void pointerAt(long pageX, long pageY);
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void*);
extern "C" void webPointerIs(int x, int y, int buttons);
// One pointer step made now, as a tap makes it (no arrow drawn).
void pointerStep(int x, int y, int buttons);

// The keys (web_keys.cpp): the keyboard's events, and whether the game
// waits for a key.
EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*);
void askingIs(bool asking);

// The words (web_words.cpp): the game waits with nothing pending: what
// changed is told, and the next click of a typed move is made (true then).
bool settledStep();
// The mouse or a finger took over from the square cursor.
void hideCursor();
