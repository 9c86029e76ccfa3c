// The rule of who may act in a remote game.
#include "platform/remote/remote_rule.h"

namespace {

using Verdict = RemoteDecision::Verdict;

RemoteDecision decided(Verdict verdict, const RemoteRuleState& next, int buttons = 0)
{
    return {.verdict = verdict, .buttons = buttons, .next = next};
}

RemoteRuleState asking(RemoteRuleState state, RemoteAsk what, int by)
{
    state.asked = what;
    state.askedBy = by;
    return state;
}

// A key from `act.side`: Esc at any time; a new game and playing again by
// both; No to the question ends the game; any other key the side to move's.
// N is the game's one key for a new game and for No: whichever of the two a
// classification calls it, it is No at the question and a new game
// elsewhere; Yes means nothing but at the question.
RemoteDecision decideKey(const RemoteRuleState& state, const RemoteMoment& now,
                         const RemoteAct& act)
{
    const RemoteRuleState cleared = asking(state, RemoteAsk::none, 0);
    const bool otherAsked = state.askedBy == otherRemoteSide(act.side);
    const bool n = act.key == RemoteKey::newGame || act.key == RemoteKey::no;
    if (act.key == RemoteKey::giveUp)
        return decided(Verdict::taken, state);
    if (now.asking) {
        if (n)
            return decided(Verdict::taken, cleared);
        if (act.key == RemoteKey::yes) {
            if (state.asked == RemoteAsk::playAgain && otherAsked)
                return decided(Verdict::taken, cleared);
            return decided(Verdict::asked, asking(state, RemoteAsk::playAgain, act.side));
        }
        return decided(Verdict::notNow, state);
    }
    if (n) {
        if (state.asked == RemoteAsk::newGame && otherAsked)
            return decided(Verdict::taken, cleared);
        return decided(Verdict::asked, asking(state, RemoteAsk::newGame, act.side));
    }
    if (act.side != now.sideToMove)
        return decided(Verdict::notNow, state);
    return decided(Verdict::taken, state);
}

}  // namespace

RemoteDecision decideRemote(const RemoteRuleState& state, const RemoteMoment& now,
                            const RemoteAct& act)
{
    if (act.side != 1 && act.side != 2)
        return decided(Verdict::malformed, state);
    if (act.kind == RemoteAct::Kind::key)
        return decideKey(state, now, act);
    if (act.kind == RemoteAct::Kind::buttons && (act.buttons < 0 || act.buttons > 3))
        return decided(Verdict::malformed, state);
    const bool toMove = act.side == now.sideToMove && !now.asking;
    if (act.kind == RemoteAct::Kind::pointer)
        return decided(toMove ? Verdict::taken : Verdict::notNow, state);
    RemoteRuleState next = state;
    int& held = next.held[act.side];
    if (!toMove) {
        // Only a release of what it holds (a click whose press passed the
        // turn), which leaves what the other side holds held.
        if (act.buttons != 0 || held == 0)
            return decided(Verdict::notNow, state);
        const int buttons = now.buttonsDown & ~held;
        held = 0;
        return decided(Verdict::taken, next, buttons);
    }
    held = act.buttons;
    return decided(Verdict::taken, next, act.buttons);
}

RemoteRuleState remoteQuestionChanged(RemoteRuleState state)
{
    return asking(state, RemoteAsk::none, 0);
}
