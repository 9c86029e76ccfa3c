// The window host's session and its calls of host.h: the journal and the
// recording of the session's input, the game left in progress brought back
// before the window goes live, and the input polls and waits, paced so that
// the game does not burn a core while it waits.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/host.h"
#include "platform/live/live_checkpoints.h"
#include "platform/machine/control.h"
#include "platform/machine/file_writer.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/screen.h"
#include "platform/program.h"
#include "platform/script/checkpoint.h"
#include "platform/script/input_record.h"
#include "platform/script/journal.h"
#include "platform/window/opl_audio.h"
#include "platform/window/session_journal.h"
#include "platform/window/window.h"
#include "platform/window/window_remote.h"

namespace {

// The journal and --record: the session's input as a script for the replay
// tool, timed from the first input poll, as the headless host times its
// scripts. A game brought back from the journal goes on from its last time.
struct Recording {
    InputRecorder recorder;
    std::unique_ptr<FileWriter> file;
    bool settle = true;  // synced line by line (not while a replayed game is copied in)
};
SessionJournal journal;
Recording recording;
bool gameFinishedAtEnd = false;  // the game ended the program itself (given up, N)

std::int64_t recordTime() { return windowLive().time(); }

void recordEvent(const LiveSession::Event& event, std::int64_t time)
{
    if (journal.recording())
        event(journal.recorder, journal.timeOf(time));
    if (recording.recorder.recording())
        event(recording.recorder, time);
}

// A game brought back from the journal: its events played through the game on
// the script player, without waiting and with nothing shown but the title,
// until they are used up; then the window goes live.
struct Resume {
    std::ifstream journal;           // the journal as the last session left it
    std::int64_t clockAtBegin = -1;  // the time of day at its game's start, -1 unknown
    GameInProgress game;
    bool eventsGiven = false;  // the replay has its events (from the first settled moment on)
    int pollsSinceEvents = 0;
};
Resume resume;

// A remote guest's game to begin at the host's checkpoint, and the events after it.
std::optional<Checkpoint> guestBegins;
ScriptSource guestEvents;

// Only the window's own events while a game is brought back: the close
// button and a signal end the program, input is not taken.
void serviceWindowWhileReplaying()
{
    if (++resume.pollsSinceEvents < 256)
        return;
    resume.pollsSinceEvents = 0;
    handlePending();
}

// The journal's game is used up: from here the player plays.
void writeReplayCheckpoint();

void goLive()
{
    writeReplayCheckpoint();
    resume.journal.close();
    audioSkip(false);
    // The live events' times go on from the game's, matched to the time of
    // day as the journal's clock mark has it.
    windowLive().goLive(std::max(journal.lastTime(), recording.recorder.lastTime()),
                        resume.clockAtBegin, localClockMilliseconds());
    win.mustPresent = true;
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);  // nothing typed meanwhile counts
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    pointerAt(x, y);
    present();
}

// A remote game's guest: its replay of the game it had is used up; from here
// it follows the host's stream as it comes, drawing and sounding as live.
void goFollow()
{
    audioSkip(false);
    windowLive().inputNow();
    win.mustPresent = true;
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    present();
}

// An input poll of a guest: what of the stream is due happens; while nothing
// is pending it sleeps as a live window does, until more of the stream comes.
void followStream(InputPoll what)
{
    windowRemoteService();
    const bool nothingPending = followPoll(what, windowRemoteKnownUntil());
    if (what == InputPoll::key) {
        if (!nothingPending) {
            windowLive().inputNow();
        } else {
            windowRemoteIdlePoll();
            // Idle, it sleeps until more of the stream comes (its messages
            // wake the wait) or the heartbeat is due.
            auto sleep = std::chrono::milliseconds(pollWaitMilliseconds);
            if (const auto beat = windowRemoteNextBeat(); beat && windowLive().idle())
                sleep =
                    std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*beat - Clock::now()),
                               sleep, std::chrono::milliseconds(250));
            waitFor(sleep);
        }
    }
    presentIfDue();
}

InputRecorder::Sink fileSink(Recording& r)
{
    return [&r](const std::string& line, bool settle) {
        return r.file->write(line) && (!settle || !r.settle || r.file->sync());
    };
}

// Said once; the game goes on.
void recordingFailed(Recording& r)
{
    std::fprintf(stderr, "chess: %s; the game goes on without the recording\n",
                 r.file->error().c_str());
}

// The recording into a temporary file beside `path`, begun with its first
// line, the start mark and, for a game brought back, its events so far; then
// the file takes its name, the old one replaced.
bool startRecording(Recording& r, const std::string& path, const GameInProgress& game,
                    const std::string& date)
{
    r.file = std::make_unique<FileWriter>(path);
    if (!r.file->ok())
        return false;
    const std::string header = recordingHeader;
    if (!r.recorder.start(fileSink(r), header.substr(2) + (game.found ? game.started : date),
                          [&r] { recordingFailed(r); }))
        return false;
    r.settle = false;
    recordGameInProgress(r.recorder, resume.journal, game, date, mouseDriver.x, mouseDriver.y,
                         mouseDriver.buttons);
    r.settle = true;
    if (r.recorder.recording() && r.file->commit(true))
        return true;
    r.recorder = InputRecorder{};
    return false;
}

// The game's own new games, restarts and ends, marked in the journal and the
// recording.
void markJump(Jump jump)
{
    if (jump == Jump::end)
        gameFinishedAtEnd = true;
    journal.jump(jump, recordTime(), localDate(),
                 {mouseDriver.x, mouseDriver.y, mouseDriver.buttons}, localClockMilliseconds(),
                 replaying());
    if (recording.recorder.recording())
        recordJump(recording.recorder, jump, recordTime());
}

Clock::duration durationOf(double count)
{
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(count));
}

// The sound device's close: an idle sleep ends in time for it.
std::optional<Clock::time_point> audioCheck;

}  // namespace

LiveSession& windowLive()
{
    static LiveSession live({
        .now = steadyNow,
        .timeOfDay = hostClockMilliseconds,
        .wait = [](double count) { waitFor(durationOf(count)); },
        .record = recordEvent,
        .inputCame = keyWaiting,
        .keyWaiting = keyWaiting,
        .settledStep =
            [] {
                presentIfDue();  // drawn, then told
                const bool clicked = windowWords().settled(clickAt);
                if (windowWords().cursorWent())
                    win.mustPresent = true;
                return clicked;
            },
        .nothingPending = windowRemoteIdlePoll,
        .idleSleep =
            [](double sleep) {
                // It wakes for the sound device's close and a remote game's heartbeat.
                for (const auto wake : {audioCheck, windowRemoteNextBeat()})
                    if (wake)
                        sleep = std::min(
                            sleep, std::chrono::duration<double, std::milli>(*wake - Clock::now())
                                       .count());
                return sleep;
            },
        .noSleep = handlePending,
    });
    return live;
}

// Milliseconds of the steady clock.
double steadyNow()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void recordInput(const std::function<void(InputRecorder&, std::int64_t)>& event)
{
    windowLive().record(event);
}

std::int64_t journalTimeNow() { return journal.timeOf(windowLive().time()); }

void flushJournalPointer()
{
    if (journal.recording())
        journal.recorder.flushPointer();
}

bool startSession(const Options& options, const std::string& recordPath,
                  const std::string& replayProgram)
{
    if (windowRemoteRole() == WindowRemoteRole::guest) {
        // A guest keeps no journal of its own: it plays the host's stream.
        replayThenFollow();
        GuestStart start = windowRemoteGuestStart();
        if (start.checkpoint) {
            // The game comes back at the host's checkpoint, at its first settled moment.
            guestBegins.emplace(std::move(*start.checkpoint));
            guestEvents = std::move(start.events);
            replayStart({}, localClockMilliseconds());
        } else {
            replayStart(std::move(start.events),
                        start.clockAtBegin >= 0 ? start.clockAtBegin : localClockMilliseconds());
        }
        audioSkip(true);
        return true;
    }
    if (windowRemoteRole() == WindowRemoteRole::host)
        journal.tap = windowRemoteJournalLine;
    // Only now, when the game can run, are the journal and the recording begun.
    const std::string date = localDate();
    const GameInProgress game =
        journal.start(windowRemoteJournalDirectory(
                          journalDirectory(SDL_getenv("XDG_STATE_HOME"), SDL_getenv("HOME"))),
                      archiveCommand(replayProgram), options.newGame, date,
                      {mouseDriver.x, mouseDriver.y, mouseDriver.buttons}, resume.journal);
    if (!recordPath.empty() && !startRecording(recording, recordPath, game, date)) {
        std::fprintf(stderr, "chess: %s\n", recording.file->error().c_str());
        return false;
    }
    if (windowRemoteRole() == WindowRemoteRole::host && journal.recording()) {
        std::ifstream taken(journal.path());
        windowRemoteSeed(taken);
    }
    watchProgramJumps(markJump);
    if (game.found) {
        // The events come at the first settled moment, from a checkpoint
        // when there is one: nothing before it takes input.
        resume.clockAtBegin = game.clockAtBegin;
        resume.game = game;
        replayStart({}, localClockMilliseconds());
        audioSkip(true);
    }
    return true;
}

void endSession()
{
    // A checkpoint on its way is let finish, for a moment.
    journal.checkpoints.drain(std::chrono::seconds(3));
    journal.end(gameFinishedAtEnd);
}

namespace {

LiveCheckpoints checkpoints;

std::function<void(const std::string&)> tellBadLines()
{
    return [path = journal.path()](const std::string& why) {
        std::fprintf(stderr, "chess: %s: %s\n", path.c_str(), why.c_str());
    };
}

// The game brought back gets its events: those after its checkpoint on the
// checkpoint's clock, or all of them from its start.
void giveReplayItsEvents()
{
    resume.eventsGiven = true;
    if (auto found = journal.takeResumeCheckpoint();
        found && restoreCheckpoint(found->checkpoint)) {
        replayResume(
            eventsAfterCheckpoint(resume.journal, resume.game, found->checkpoint, tellBadLines()),
            found->checkpoint.timing);
        checkpoints.cameBack(found->checkpoint.reading.number,
                             found->checkpoint.reading.game.wholeEnd);
        return;
    }
    replayStart(gameInProgressEvents(resume.journal, resume.game, tellBadLines()),
                resume.clockAtBegin >= 0 ? resume.clockAtBegin : localClockMilliseconds());
}

// Live: after a move placed, or once enough lines came since the last one.
void checkpointIfDue()
{
    if (!journal.recording() || !checkpoints.dueAt(journal.reading().number))
        return;
    // The journal holds all the machine has seen, the pointer's rest too.
    journal.recorder.flushPointer();
    if (auto checkpoint =
            checkpoints.due(journal.reading(), journal.lastLine(), journal.timeOf(recordTime()))) {
        std::string bytes = checkpointBytes(*checkpoint);
        windowRemoteCheckpoint(*checkpoint, bytes);
        journal.checkpoint(std::move(bytes));
    }
}

// While the journal is replayed, once enough of it was: the replay's place
// in it, and the line that ends there, read beside the replay's own reading.
void keepReplayCheckpoint()
{
    const std::streamoff at = resume.journal.tellg();
    if (!checkpoints.replayDue(at))
        return;
    std::ifstream peek(journal.path(), std::ios::binary);
    const std::streamoff from = std::max<std::streamoff>(0, at - 8192);
    std::string before(static_cast<std::size_t>(at - from), '\0');
    peek.seekg(from);
    if (!peek.read(before.data(), static_cast<std::streamsize>(before.size())))
        return;
    checkpoints.whileReplaying(at, replayTiming(), replayPendingAction(),
                               lineEndingAt(before, before.size()), resume.game.beginTime);
}

void writeReplayCheckpoint()
{
    auto replayed = checkpoints.replayOver(journal.reading().number);
    if (replayed && journal.recording())
        journal.checkpoints.writeAt(journal.path(), std::move(replayed->first), replayed->second);
}

}  // namespace

void hostProgramSettled()
{
    // A remote game's guest keeps no journal: its replay is the host's
    // stream, which it was given at its start (maybe from the host's
    // checkpoint on), and it takes no checkpoints.
    if (windowRemoteRole() == WindowRemoteRole::guest) {
        if (guestBegins) {
            const Checkpoint checkpoint = std::move(*guestBegins);
            guestBegins.reset();
            if (!restoreCheckpoint(checkpoint))
                windowRemoteWholeStreamInstead();
            replayResume(std::move(guestEvents), checkpoint.timing);
        }
        return;
    }
    if (replaying()) {
        if (!resume.eventsGiven)
            giveReplayItsEvents();
        else
            keepReplayCheckpoint();
        return;
    }
    checkpointIfDue();
}

void hostVideoTransfer(std::size_t bytes)
{
    if (replaying())
        return;
    win.video.transfer(bytes, steadyNow, [](double milliseconds) {
        handlePending();
        waitFor(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(milliseconds)));
    });
}

// Events are taken in at the key poll, once a cycle (the wait returns at once
// with those pending); the pointer read that follows it in the same cycle
// sees what they left in the mouse driver. An idle sleep ends in time for
// the sound device to close.
void hostPollInput(InputPoll what)
{
    if (replaying()) {
        serviceWindowWhileReplaying();
        if (!replayPollEnds(what))
            return;
        if (following())
            goFollow();
        else
            goLive();
    }
    windowRemoteAsking(false);
    if (following()) {
        followStream(what);
        return;
    }
    if (what == InputPoll::key)
        windowRemoteService();
    if (what == InputPoll::key)
        audioCheck = audioIdle();
    windowLive().poll(what);
    presentIfDue();
}

void hostWaitForKey()
{
    if (replaying()) {
        serviceWindowWhileReplaying();
        if (!replayWaitEnds())
            return;
        if (following())
            goFollow();
        else
            goLive();
    }
    windowRemoteAsking(true);
    windowRemoteService();
    if (following()) {
        if (followWaitsForKey(windowRemoteKnownUntil()))
            waitFor(std::chrono::milliseconds(50));
        presentIfDue();
        return;
    }
    windowLive().waitForKey();
}

// The pause counts from when the screen as it is now is in the window. While
// a game is brought back it is the title's pause, shown as it is, with the
// player's keys left out.
void hostPauseOrKey(int milliseconds)
{
    handlePending();
    waitUntilExposed();
    present();
    if (replaying()) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < deadline)
            waitFor(deadline - Clock::now());
        replayPause(milliseconds);
        return;
    }
    windowLive().pauseOrKey(milliseconds);
}
