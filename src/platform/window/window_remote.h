// A remote game in the window (chess --remote, chess --join LINK): each side
// played on its own device, the window or the page, as two pages play. The
// host keeps the game in its journal and takes the input of both through
// the rule of who may act; every line of its journal goes to the guest,
// which follows that stream as a replay does. The transport's threads only
// queue what came and wake the window's wait with an SDL event; the window's
// loop takes it in and sends.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/checkpoint.h"
#include "platform/script/input_script.h"
#include "platform/script/script_player.h"
#include "platform/window/options.h"

enum class WindowRemoteRole { alone, host, guest };

// Begins the remote game the options ask for (none: alone). False, said,
// when it cannot (a bad configuration file or link).
bool windowRemoteBegin(const Options& options, std::vector<std::string> arguments);
WindowRemoteRole windowRemoteRole();
// The end: the channels closed.
void windowRemoteEnd();

// The directory of the journal: a remote game's host keeps its game apart
// from the game in progress at this device alone, which stays as it was.
std::string windowRemoteJournalDirectory(const std::string& directory);

// This device's input in a remote game, instead of the game taking it:
// a guest sends it to the host, a host takes it when its side may make it now.
void windowRemoteInput(const ScriptAction& action);
// The buttons this device's mouse holds in a remote game.
int windowRemoteButtons();

// The window's loop: the transport's events taken in (`event` one of its
// wakes, else false), the heartbeat when due.
bool windowRemoteWake(const SDL_Event& event);
void windowRemoteService();
// When the loop must wake next for the heartbeat.
std::optional<std::chrono::steady_clock::time_point> windowRemoteNextBeat();
// An input poll that found nothing pending (the board is quiet).
void windowRemoteIdlePoll();
// The game waits for the answer to its question, or no longer.
void windowRemoteAsking(bool asking);
// A line of the host's journal, handed on to the guest.
void windowRemoteJournalLine(const std::string& line);

// A host's journal taken over as the last session left it: its game in
// progress begins the stream, as it did then (a journal begun afresh has
// handed its lines on as they were written).
void windowRemoteSeed(std::istream& journal);

// A guest, before its game starts: waits for the host's stream, and gives
// the game it has so far (its events) and the time of day at its start.
// When the host sent its checkpoint, the game begins there: the events are
// those of the lines after it, and the checkpoint is put back at the game's
// first settled moment.
struct GuestStart {
    ScriptSource events;
    std::int64_t clockAtBegin = -1;
    std::optional<Checkpoint> checkpoint;
};
GuestStart windowRemoteGuestStart();
// A guest whose host's checkpoint could not be put back: it starts again and
// asks for the whole stream.
[[noreturn]] void windowRemoteWholeStreamInstead();
// A live host's checkpoint, after the journal's last line.
void windowRemoteCheckpoint(const Checkpoint& checkpoint, const std::string& bytes);
// A guest's input poll while it follows the stream: true when nothing is pending.
bool windowRemoteFollow(bool keyPoll);
std::int64_t windowRemoteKnownUntil();
