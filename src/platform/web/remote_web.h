// A remote game in the page: each side played on its own device. The device
// that made the link keeps the game (the host): it plays live as always,
// takes its own side's input and the other device's, and hands every line of
// its journal on, its time counted from the game's start. The other device
// (the guest) follows that stream as a replay does, on the same times, and
// sends its input to the host instead of taking it. The page (web/remote.js)
// carries the lines between the two.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/script/checkpoint.h"
#include "platform/script/input_script.h"
#include "platform/script/script_player.h"

enum class RemoteRole { alone, host, guest };

struct RemoteHost {
    // Takes an input event in as if it was made on this device: into the
    // machine, the journal, and the game woken.
    std::function<void(const ScriptAction&)> take;
    // The journal's time now, milliseconds: up to where it is written (a
    // line held back, such as the pointer's, keeps its earlier time, and a
    // guest told the game is known past it would refuse it).
    std::function<std::int64_t()> journalTime;
    // Wakes the game (a guest: more of the stream came).
    std::function<void()> wake;
    // Wakes a guest's game that waits for the stream to be known further (a
    // heartbeat came), with no input event counted.
    std::function<void()> knownFurther;
};

// Asks the page whether this device plays a remote game, and which side.
void remoteBegin(RemoteHost host);
RemoteRole remoteRole();
// A host's game is about to read the pointer: a press held back until the
// game had read the move before it is taken now.
void remotePointerPolled();
// The side this device plays in a remote game (1 or 2), 0 alone.
int remoteSide();
// An input event made on this device, when it plays a remote game: a guest
// sends it to the host; a host takes it when its side may make it now.
void remoteLocalInput(const ScriptAction& action);
// Whether the game now waits for a key (its question).
void remoteAsking(bool asking);
// A line of a host's journal, handed on to the guest.
void remoteJournalLine(const std::string& line);
// A host's live checkpoint after its journal's last line (`text` its bytes
// as base64), handed on for a guest that joins or comes back.
void remoteCheckpoint(const Checkpoint& checkpoint, const std::string& text);
// A guest's events: those of the game it has kept (`kept`, may be empty),
// then the stream's as they come.
ScriptSource remoteStream(ScriptSource kept);
// The script time, milliseconds from the game's start, up to which a guest
// knows the stream.
std::int64_t remoteKnownUntil();
