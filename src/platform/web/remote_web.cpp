// A remote game's two sides: what a host takes from whom, and the stream a
// guest follows.
#include "platform/web/remote_web.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>

#include "platform/live/live_host.h"
#include "platform/machine/control.h"
#include "platform/machine/mouse_driver.h"
#include "platform/program.h"
#include "platform/remote/board_digest.h"
#include "platform/remote/remote_keys.h"
#include "platform/remote/remote_rule.h"
#include "platform/remote/remote_stream.h"
#include "platform/script/input_record.h"
#include "platform/script/remote_event.h"

// The page's side (web/remote.js, through Module.chess).
// This device's part: 0 alone (also when remote.js did not load), else
// 10 x role (1 host, 2 guest) + its side.
EM_JS(int, webRemoteMode, (), { return Module.chess.remoteMode ? Module.chess.remoteMode() : 0; });
// A guest's input line, for the host.
EM_JS(void, webRemoteSend, (const char* line), { Module.chess.remoteSend(UTF8ToString(line)); });
// A host's stream line, for the guest.
EM_JS(void, webRemoteStream, (const char* line),
      { Module.chess.remoteStream(UTF8ToString(line)); });
// A host's question waiting for both devices' answer: 0 none, 1 a new game,
// 2 play again; `side` the one that asked.
EM_JS(void, webRemoteAsks, (int what, int side), { Module.chess.remoteAsks(what, side); });
// A host's checkpoint, for the guest.
EM_JS(void, webRemoteCheckpointOut, (const char* text),
      { Module.chess.remoteCheckpoint(UTF8ToString(text)); });

namespace {

struct Remote {
    RemoteRole role = RemoteRole::alone;
    int side = 1;  // this device's
    RemoteHost host;
    bool asking = false;
    // Who holds which buttons, and the new game or the play-again answer one
    // side asked for, waiting for the other's (platform/remote/remote_rule.h).
    RemoteRuleState rule;
    // A host's events held back: a press (or release) that came right after
    // a move waits until the game has read the move, and what came after it
    // waits behind it (see takeOrHold).
    std::deque<ScriptAction> held;
    bool moveRead = true;
    double moveAt = 0;
    // A host's stream, and a guest's.
    HostStream hostStream;
    GuestStream guestStream;
};

Remote remote;

// The rule's state goes on; the page hears of a question asked or lapsed.
void ruleIs(const RemoteRuleState& next)
{
    const bool told = next.asked != remote.rule.asked || next.askedBy != remote.rule.askedBy;
    remote.rule = next;
    if (told)
        webRemoteAsks(static_cast<int>(next.asked), next.askedBy);
}

// A press that comes right after a move, before the game has read the move
// (a tap: the pointer put down there with the finger), is taken once the
// game has read the move, and at least this long after it, so that the
// journal's times tell a replay of it to read the move first too: a replay's
// clock moves a millisecond a poll, and the game reads the pointer at least
// every third poll. Without it the host's game could see the move end what
// was left of the last click and the press count, while a replay saw both at
// one read and took the press as part of the last click.
constexpr double pressAfterMoveMilliseconds = 3;

void takeOrHold(const ScriptAction& action)
{
    if (action.kind == ScriptAction::Kind::pointer && remote.held.empty()) {
        remote.host.take(action);
        remote.moveRead = false;
        remote.moveAt = emscripten_get_now();
        return;
    }
    const bool moveBehind =
        remote.moveRead && emscripten_get_now() - remote.moveAt >= pressAfterMoveMilliseconds;
    if (remote.held.empty() && (moveBehind || action.kind == ScriptAction::Kind::key)) {
        remote.host.take(action);
        return;
    }
    remote.held.push_back(action);
}

// An event from `side` at the host, as the rule of who may act decides:
// false when it is refused.
bool takeFrom(int side, const ScriptAction& action)
{
    RemoteAct act{.side = side};
    if (action.kind == ScriptAction::Kind::pointer) {
        act.kind = RemoteAct::Kind::pointer;
    } else if (action.kind == ScriptAction::Kind::buttons) {
        act.kind = RemoteAct::Kind::buttons;
        act.buttons = action.buttons;
    } else if (action.kind == ScriptAction::Kind::key) {
        act.kind = RemoteAct::Kind::key;
        act.key = remoteKeyOf(gameKeyOf(action.text, remote.asking));
    } else {
        return false;
    }
    const RemoteMoment now{.sideToMove = programView().playerToMove,
                           .asking = remote.asking,
                           .buttonsDown = mouseDriver.buttons};
    const RemoteDecision decision = decideRemote(remote.rule, now, act);
    using Verdict = RemoteDecision::Verdict;
    if (decision.verdict == Verdict::notNow || decision.verdict == Verdict::malformed)
        return false;
    ruleIs(decision.next);
    if (decision.verdict == Verdict::taken) {
        ScriptAction taken = action;
        if (action.kind == ScriptAction::Kind::buttons)
            taken.buttons = decision.buttons;
        takeOrHold(taken);
    }
    return true;
}

}  // namespace

void remoteBegin(RemoteHost host)
{
    remote.host = std::move(host);
    const int mode = webRemoteMode();
    remote.role = mode / 10 == 1   ? RemoteRole::host
                  : mode / 10 == 2 ? RemoteRole::guest
                                   : RemoteRole::alone;
    remote.side = mode % 10 == 2 ? 2 : 1;
}

RemoteRole remoteRole() { return remote.role; }

void remotePointerPolled()
{
    if (remote.role != RemoteRole::host)
        return;
    // The game read the move at an earlier poll: what waited for it comes now,
    // up to the next move, which waits for a read of its own.
    if (remote.moveRead && emscripten_get_now() - remote.moveAt >= pressAfterMoveMilliseconds) {
        while (!remote.held.empty()) {
            const ScriptAction action = remote.held.front();
            remote.held.pop_front();
            remote.host.take(action);
            if (action.kind == ScriptAction::Kind::pointer) {
                remote.moveAt = emscripten_get_now();
                break;
            }
        }
    }
    remote.moveRead = true;  // this poll's read sees the last move
}

int remoteSide() { return remote.role == RemoteRole::alone ? 0 : remote.side; }

void remoteLocalInput(const ScriptAction& action)
{
    if (remote.role == RemoteRole::host) {
        takeFrom(remote.side, action);
    } else if (remote.role == RemoteRole::guest) {
        if (const std::string line = remoteInputLine(action); !line.empty())
            webRemoteSend(line.c_str());
    }
}

void remoteAsking(bool asking)
{
    if (asking == remote.asking)
        return;
    remote.asking = asking;
    // A question asked or answered: what was asked before it lapses.
    ruleIs(remoteQuestionChanged(remote.rule));
}

void remoteJournalLine(const std::string& line)
{
    if (remote.role != RemoteRole::host)
        return;
    if (const std::string rebased = remote.hostStream.line(line); !rebased.empty())
        webRemoteStream(rebased.c_str());
}

void remoteCheckpoint(const Checkpoint& checkpoint, const std::string& text)
{
    // Only one of the game the stream holds, whose times are the stream's.
    if (remote.role == RemoteRole::host &&
        checkpoint.reading.game.beginTime == remote.hostStream.gameBegin())
        webRemoteCheckpointOut(text.c_str());
}

ScriptSource remoteStream(ScriptSource kept) { return remote.guestStream.events(std::move(kept)); }

std::int64_t remoteKnownUntil() { return remote.guestStream.knownUntil(); }

// The host: a line of the guest's input. 0 taken, 1 refused as unreadable
// (malformed, too long, of another kind), 2 refused as not the guest's to
// make now, 3 not yet (the game is brought back from its journal: it waits).
extern "C" EMSCRIPTEN_KEEPALIVE int webRemoteInput(const char* line)
{
    if (remote.role != RemoteRole::host || !line)
        return 1;
    const auto event = readRemoteInput(line);
    if (!event)
        return 1;
    if (replaying())
        return 3;
    return takeFrom(otherRemoteSide(remote.side), *event->action) ? 0 : 2;
}

// The guest: a line of the host's stream. 0 taken, 1 refused (unreadable, or
// its time before the last one's).
extern "C" EMSCRIPTEN_KEEPALIVE int webRemoteLine(const char* line)
{
    if (remote.role != RemoteRole::guest || !line)
        return 1;
    if (remote.guestStream.take(line) == GuestStream::Taken::refused)
        return 1;
    remote.host.wake();
    return 0;
}

// The guest: the host's game is known up to this time (a heartbeat's).
extern "C" EMSCRIPTEN_KEEPALIVE void webRemoteKnown(double milliseconds)
{
    if (remote.role == RemoteRole::guest) {
        remote.guestStream.known(milliseconds);
        if (remote.host.knownFurther)
            remote.host.knownFurther();
    }
}

// The host: its game's time now, milliseconds from the game's start, for a
// heartbeat: every line after it comes at this time or later, so that the
// guest knows the stream whole before it. -1 while its game is brought back
// from the journal (its time is not yet known).
extern "C" EMSCRIPTEN_KEEPALIVE double webRemoteTime()
{
    if (replaying())
        return -1;
    return static_cast<double>(remote.host.journalTime() - remote.hostStream.gameBegin());
}

// This build's id: a checkpoint is taken only by the build that wrote it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* webBuildId() { return checkpointBuildId().data(); }

// Whose turn it is, 1 or 2.
extern "C" EMSCRIPTEN_KEEPALIVE int webRemoteTurn() { return programView().playerToMove; }

// A digest of the board as the screen shows it (FNV-1a of its pixels), the
// two devices' to agree.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned webRemoteDigest() { return boardDigest(); }

// Whether the game waits for the answer to its question.
extern "C" EMSCRIPTEN_KEEPALIVE int webRemoteAsking() { return remote.asking ? 1 : 0; }
