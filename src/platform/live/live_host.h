// What the two hosts a person plays on, the window and the page, share: the
// local clock and the text screen (live_host.cpp gives the host's calls for
// them), whether the pointer has moved, the replay of a game brought back, the
// date and the jumps marked in a recording; and the clocks of
// session_clock.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/live/session_clock.h"
#include "platform/machine/control.h"
#include "platform/script/script_player.h"

// Whether the mouse driver's pointer is not where the picture last drew it
// (shownX, shownY; -1 while it was hidden).
bool pointerMoved(int shownX, int shownY);

// The local time of day in milliseconds since midnight. hostClockMilliseconds
// gives it, or the replay's clock while a game is brought back.
std::int64_t localClockMilliseconds();

// A game brought back from the journal (platform/script/journal.h): its
// events played through the game on the script player, on its own clock and
// without waiting, before the host goes live. While it plays the host takes
// no input, shows nothing but the title's pause and plays no sound.
// The replay's clock shows `clock`, the time of day of the game's start, at
// its first input poll, where the events' times begin.
void replayStart(ScriptSource events, std::int64_t clock);
bool replaying();
// The replay goes on from a checkpoint: these events (those after it) on the
// checkpoint's clock, in place of what it had.
void replayResume(ScriptSource events, const ScriptPlayer::Timing& timing);
// The replay's clock, for a checkpoint taken while it plays.
ScriptPlayer::Timing replayTiming();
std::optional<ScriptAction> replayPendingAction();
// At an input poll while replaying: what is due happens. True when the
// journal's game is used up: the replay is over and the host goes live now.
bool replayPollEnds(InputPoll what);
// At a key wait while replaying: the same.
bool replayWaitEnds();
// The title's pause while replaying, on the replay's clock.
void replayPause(int milliseconds);
// A remote game's device that follows the other device's stream: the
// replay, once used up, is kept and goes on with the stream's later events
// as its source gets them, on the same clock, which moves on no further than
// the time the stream is known to (`knownUntil`, milliseconds of the
// script). Set before the replay starts.
void replayThenFollow();
bool following();
// An input poll while following: what is due happens. True when nothing is
// pending: the host may sleep until more of the stream comes.
bool followPoll(InputPoll what, std::int64_t knownUntil);
// Before an input poll while following: true while the game is busy with the
// input it was given and the stream is not yet known whole as far as the next
// poll; the host waits for more of it then, so that the game sees each event
// at the poll where a replay of the whole stream shows it.
bool followWaitsForStream(std::int64_t knownUntil);
// A key wait while following: true when nothing is pending and no key waits.
bool followWaitsForKey(std::int64_t knownUntil);

// The local date and time as a recording's first line gives it,
// "2026.12.31 13:40:05".
std::string localDate();

class InputRecorder;
// A jump of the game marked in a recording of the session at time `t`: a
// restart as a program start, the end as a game over (a new game is no mark).
void recordJump(InputRecorder& recorder, Jump jump, std::int64_t t);
