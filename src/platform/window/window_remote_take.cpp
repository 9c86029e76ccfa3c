// The window host's side of the rule of who may act: what the game shows now
// and the rule's state in, the event taken or refused.
#include "platform/window/window_remote_take.h"

#include "platform/machine/mouse_driver.h"
#include "platform/program.h"
#include "platform/remote/remote_keys.h"
#include "platform/remote/remote_rule.h"
#include "platform/window/window.h"

namespace {

// Carried from one decision to the next: windowRemoteTake replaces it with each decision's next
// state, and windowRemoteAsks reads the waiting question out of it.
RemoteRuleState rule;
bool asking = false;

}  // namespace

bool windowRemoteTake(int side, const ScriptAction& action)
{
    RemoteAct act{.side = side};
    switch (action.kind) {
    case ScriptAction::Kind::pointer:
        act.kind = RemoteAct::Kind::pointer;
        break;
    case ScriptAction::Kind::buttons:
        act.kind = RemoteAct::Kind::buttons;
        act.buttons = action.buttons;
        break;
    case ScriptAction::Kind::key:
        act.kind = RemoteAct::Kind::key;
        // The same key text can be read differently while the game's question stands, so
        // windowRemoteQuestionChanged must have set the flag before the key arrives.
        act.key = remoteKeyOf(action.text, asking);
        break;
    case ScriptAction::Kind::shot:
        return false;
    }
    const RemoteMoment now{.sideToMove = programView().playerToMove,
                           .asking = asking,
                           .buttonsDown = mouseDriver.buttons};
    const RemoteDecision decision = decideRemote(rule, now, act);
    // Kept whatever the verdict, so it has to stand before the returns below: an asked or refused
    // act can change the state too.
    rule = decision.next;
    if (decision.verdict == RemoteDecision::Verdict::asked)
        return true;
    if (decision.verdict != RemoteDecision::Verdict::taken)
        return false;
    windowLive().inputNow();
    // For buttons the decision's own set goes into the game, not the event's, because the rule has
    // the last word on what is held down.
    if (action.kind == ScriptAction::Kind::pointer)
        takePointer(action.x, action.y);
    else if (action.kind == ScriptAction::Kind::buttons)
        takeButtons(decision.buttons);
    else
        takeKey(action.text);
    return true;
}

std::array<int, 2> windowRemoteAsks() { return {static_cast<int>(rule.asked), rule.askedBy}; }

void windowRemoteQuestionChanged(bool now)
{
    asking = now;
    rule = remoteQuestionChanged(rule);
}
