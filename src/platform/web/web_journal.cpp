// Every input event goes into the journal in the browser's storage
// (platform/script/journal.h, as the window host keeps it in a file); after
// a reload the game left in progress is played back through the game before
// the page goes live, and the game is where it was.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/machine/mouse_driver.h"
#include "platform/script/journal.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

// The journal in the browser's storage as the last page left it, from the
// stored part that holds byte `from` on (a string the caller frees; empty
// when there is none), and the byte its text begins at; the page reads the
// storage while the game waits.
EM_ASYNC_JS(char*, webJournalFrom, (double from, double* base), {
    const stored = await Module.chess.journalFrom(from);
    HEAPF64[base >> 3] = stored.base;
    const size = lengthBytesUTF8(stored.text) + 1;
    const memory = _malloc(size);
    stringToUTF8(stored.text, memory, size);
    return memory;
});
// A line more of this page's journal, which replaces the stored one or goes
// on from it (settled: to be kept at once).
EM_JS(void, webJournal, (const char* line, int settle),
      { Module.chess.journal(UTF8ToString(line), !!settle); });

// Up to where the journal is written: a pointer line held back keeps its own
// time, which a remote guest must not be told is past.
std::int64_t journalTime()
{
    const std::int64_t now = live().time();
    const std::optional<std::int64_t> held = page.journal.heldPointerTime();
    return held ? std::min(now, *held) : now;
}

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

// The journal the last page left, and the game in progress in it: the new
// journal begins with that game's events, which are played back through the
// game before the page goes live.
void readStoredJournal(std::int64_t from)
{
    double base = 0;
    char* text = webJournalFrom(static_cast<double>(from), &base);
    page.lastJournal.str(text, static_cast<std::int64_t>(base));
    std::free(text);
}

void startJournal()
{
    const std::string date = localDate();
    if (remoteRole() != RemoteRole::guest && resumeFromCheckpoint(date))
        return;
    if (page.lastJournal.base() != 0 || page.lastJournal.str().empty())
        readStoredJournal(0);  // the whole journal, from its first byte
    page.lastJournal.clear();
    page.lastJournal.seekg(0);
    const GameInProgress game = findGameInProgress(page.lastJournal);
    page.lastJournal.clear();
    if (remoteRole() == RemoteRole::guest) {
        followHost(game);
        return;
    }
    const std::string header = recordingHeader;
    // The game's events are stored together, once copied; the copy, from the
    // journal's first line, is what the game comes back from, so that where
    // a replay stands in it is where it stands in the journal.
    page.settleJournal = false;
    page.journal.start(
        [](const std::string& line, bool settle) {
            if (!page.settleJournal)
                page.copied += line;  // the game brought back comes back from its copy
            journalLineWritten(line);
            webJournal(line.c_str(), settle && page.settleJournal);
            remoteJournalLine(line);
            return true;
        },
        header.substr(2) + date);
    page.journal.thinPointer(true);  // an hour of moving the mouse is not kept move by move
    const auto badLine = [](const std::string& why) {
        std::fprintf(stderr, "chess: the journal: %s\n", why.c_str());
    };
    recordGameInProgress(page.journal, page.lastJournal, game, date, mouseDriver.x, mouseDriver.y,
                         mouseDriver.buttons, badLine);
    page.settleJournal = true;
    webJournal("", true);
    if (!game.found) {
        page.copied.clear();
        return;
    }
    // The copy, thinned and without damaged lines.
    page.lastJournal.clear();
    page.lastJournal.str(page.copied);
    page.copied.clear();
    const GameInProgress copied = findGameInProgress(page.lastJournal);
    page.lastJournal.clear();
    page.clockAtBegin = game.clockAtBegin;
    replayingWholeGame(copied);
    replayStart(gameInProgressEvents(page.lastJournal, copied),
                game.clockAtBegin >= 0 ? game.clockAtBegin : localClockMilliseconds());
    page.lastYield = now();
}

// The game's own restarts and ends, marked in the journal.
void markJump(Jump jump)
{
    if (jump != Jump::newGame)
        forgetCheckpoints();  // the game they hold is over
    journalEvent([&](InputRecorder& r, std::int64_t t) { recordJump(r, jump, t); });
}

// The journal's game is used up: from here the player plays, the live
// events' times going on from the game's, matched to the time of day as the
// journal's clock mark has it.
void goLive()
{
    checkpointsGoLive();
    live().goLive(std::max(page.journal.lastTime(), keptJournalLastTime()), page.clockAtBegin,
                  localClockMilliseconds());
    page.lastJournal.str("");
    if (page.mouseWhileReplaying) {
        pointerAt(page.mouseWhileReplaying->first, page.mouseWhileReplaying->second);
        journalPointer();
    }
    page.eventsSeen = page.events;
    page.byTouch = webTouchMode() != 0;
    page.mustPresent = true;
}
