// The rule of who may act in a remote game, where each side plays on its own
// device and one device keeps the game: plain values in (what the game shows
// now, the rule's own state, one event from one side), a decision out. The
// side to move chooses and places; the other side may only let go of the
// buttons it holds (a click whose press passed the turn). Esc gives up from
// either side at any time. A new game (N) and playing again (Y, at the
// game's question) need both sides: the first asks, the other's same key
// agrees; N at the question ends the game for both. Any other key belongs to
// the side to move. What a key means comes in as a value, so that any
// classification of keys can feed the rule (the host feeds it the game's
// own, `gameKeyOf` in platform/program.h).
#pragma once

#include <array>
#include <string>

// What a key asks of the game.
enum class RemoteKey { giveUp, newGame, yes, no, other };

// What one side asked, waiting for the other's agreement (the numbers are the
// page's).
enum class RemoteAsk { none = 0, newGame = 1, playAgain = 2 };

// The rule's own state, kept by the device that keeps the game.
struct RemoteRuleState {
    std::array<int, 3> held{};  // the buttons each side (1, 2) holds down
    RemoteAsk asked = RemoteAsk::none;
    int askedBy = 0;  // the side that asked, 0 none

    bool operator==(const RemoteRuleState&) const = default;
};

// What the game shows now.
struct RemoteMoment {
    int sideToMove = 1;   // 1 or 2
    bool asking = false;  // it waits for the answer to its question
    int buttonsDown = 0;  // the buttons the mouse driver holds (both sides' together)
};

// One event from one side: the pointer moved, the buttons held now (bits 1
// and 2), or a key and what it means.
struct RemoteAct {
    enum class Kind { pointer, buttons, key };
    int side = 1;  // 1 or 2
    Kind kind = Kind::pointer;
    int buttons = 0;                   // Kind::buttons
    RemoteKey key = RemoteKey::other;  // Kind::key
};

struct RemoteDecision {
    // Taken into the game; taken by the rule alone (one side asked, the
    // other's agreement awaited); refused as not this side's now; refused
    // as no event at all.
    enum class Verdict { taken, asked, notNow, malformed };
    Verdict verdict = Verdict::notNow;
    int buttons = 0;       // taken buttons: the buttons the game is to hold now
    RemoteRuleState next;  // the rule's state after the event (unchanged unless taken or asked)
};

RemoteDecision decideRemote(const RemoteRuleState& state, const RemoteMoment& now,
                            const RemoteAct& act);

// The game asked its question or had it answered: what one side asked before lapses.
RemoteRuleState remoteQuestionChanged(RemoteRuleState state);

constexpr int otherRemoteSide(int side) { return side == 1 ? 2 : 1; }
