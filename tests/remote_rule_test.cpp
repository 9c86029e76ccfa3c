// The rule of who may act in a remote game: one table of situations, each an
// event from one side in a state of the rule and a moment of the game, with
// the verdict, the buttons taken and the state after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/program.h"
#include "platform/remote/remote_rule.h"

namespace {

using Kind = RemoteAct::Kind;
using Verdict = RemoteDecision::Verdict;

constexpr RemoteRuleState fresh{};

RemoteRuleState holding(int side, int buttons)
{
    RemoteRuleState state;
    state.held[side] = buttons;
    return state;
}

RemoteRuleState askedBy(RemoteAsk what, int side)
{
    RemoteRuleState state;
    state.asked = what;
    state.askedBy = side;
    return state;
}

RemoteAct key(int side, RemoteKey meaning)
{
    return {.side = side, .kind = Kind::key, .key = meaning};
}

RemoteAct buttons(int side, int held)
{
    return {.side = side, .kind = Kind::buttons, .buttons = held};
}

RemoteAct pointer(int side) { return {.side = side, .kind = Kind::pointer}; }

constexpr RemoteMoment grey{.sideToMove = 1};                      // player 1 to move
constexpr RemoteMoment red{.sideToMove = 2};                       // player 2 to move
constexpr RemoteMoment question{.sideToMove = 1, .asking = true};  // the game asks

struct Case {
    const char* what;
    RemoteRuleState state;
    RemoteMoment now;
    RemoteAct act;
    Verdict verdict;
    int buttons;           // taken buttons only
    RemoteRuleState next;  // the state after
};

const Case cases[] = {
    // The side to move plays; the other side's pointer and presses are refused.
    {"the side to move's pointer", fresh, grey, pointer(1), Verdict::taken, 0, fresh},
    {"the other side's pointer", fresh, grey, pointer(2), Verdict::notNow, 0, fresh},
    {"red's pointer on red's turn", fresh, red, pointer(2), Verdict::taken, 0, fresh},
    {"the side to move presses", fresh, grey, buttons(1, 1), Verdict::taken, 1, holding(1, 1)},
    {"the other side presses", fresh, grey, buttons(2, 2), Verdict::notNow, 0, fresh},
    {"a pointer while the game asks", fresh, question, pointer(1), Verdict::notNow, 0, fresh},
    // Releases: the press passed the turn, the release comes from the side
    // not to move and lets go of its own buttons only.
    {"a release of what the side not to move holds, the other holding its own",
     [] {
         RemoteRuleState state = holding(2, 1);
         state.held[1] = 2;
         return state;
     }(),
     {.sideToMove = 1, .buttonsDown = 3},
     buttons(2, 0),
     Verdict::taken,
     2,
     holding(1, 2)},
    {"a release of all it holds, nothing else held",
     holding(2, 1),
     {.sideToMove = 1, .buttonsDown = 1},
     buttons(2, 0),
     Verdict::taken,
     0,
     fresh},
    {"a release by a side that holds nothing",
     fresh,
     {.sideToMove = 1, .buttonsDown = 2},
     buttons(2, 0),
     Verdict::notNow,
     0,
     fresh},
    {"a press, not a release, from the side not to move",
     holding(2, 1),
     {.sideToMove = 1, .buttonsDown = 1},
     buttons(2, 3),
     Verdict::notNow,
     0,
     holding(2, 1)},
    // Esc gives up from either side, whoever is to move, even at the question.
    {"Esc from the side to move", fresh, grey, key(1, RemoteKey::giveUp), Verdict::taken, 0, fresh},
    {"Esc from the side not to move", fresh, grey, key(2, RemoteKey::giveUp), Verdict::taken, 0,
     fresh},
    {"Esc at the question", askedBy(RemoteAsk::playAgain, 1), question, key(2, RemoteKey::giveUp),
     Verdict::taken, 0, askedBy(RemoteAsk::playAgain, 1)},
    // N: a new game asks, the other side's N agrees; the same side again asks again.
    {"N asks for a new game", fresh, grey, key(2, RemoteKey::newGame), Verdict::asked, 0,
     askedBy(RemoteAsk::newGame, 2)},
    {"the other side's N agrees", askedBy(RemoteAsk::newGame, 2), grey, key(1, RemoteKey::newGame),
     Verdict::taken, 0, fresh},
    {"the same side's N twice is still one side's", askedBy(RemoteAsk::newGame, 1), red,
     key(1, RemoteKey::newGame), Verdict::asked, 0, askedBy(RemoteAsk::newGame, 1)},
    {"N called No outside the question is a new game", fresh, grey, key(1, RemoteKey::no),
     Verdict::asked, 0, askedBy(RemoteAsk::newGame, 1)},
    {"an N against the other side's play-again is a new game asked",
     askedBy(RemoteAsk::playAgain, 2), grey, key(1, RemoteKey::newGame), Verdict::asked, 0,
     askedBy(RemoteAsk::newGame, 1)},
    // At the question: Y asks to play again, the other's Y agrees; N ends the game.
    {"Y at the question asks to play again", fresh, question, key(1, RemoteKey::yes),
     Verdict::asked, 0, askedBy(RemoteAsk::playAgain, 1)},
    {"the other side's Y agrees", askedBy(RemoteAsk::playAgain, 1), question,
     key(2, RemoteKey::yes), Verdict::taken, 0, fresh},
    {"the same side's Y twice starts nothing alone", askedBy(RemoteAsk::playAgain, 1), question,
     key(1, RemoteKey::yes), Verdict::asked, 0, askedBy(RemoteAsk::playAgain, 1)},
    {"Y against the other side's new game asks to play again", askedBy(RemoteAsk::newGame, 2),
     question, key(1, RemoteKey::yes), Verdict::asked, 0, askedBy(RemoteAsk::playAgain, 1)},
    {"N at the question ends the game for both", askedBy(RemoteAsk::playAgain, 2), question,
     key(1, RemoteKey::no), Verdict::taken, 0, fresh},
    {"N called a new game at the question is No", fresh, question, key(2, RemoteKey::newGame),
     Verdict::taken, 0, fresh},
    {"another key at the question", fresh, question, key(1, RemoteKey::other), Verdict::notNow, 0,
     fresh},
    // Other keys, and Y outside the question, are the side to move's.
    {"another key from the side to move", fresh, red, key(2, RemoteKey::other), Verdict::taken, 0,
     fresh},
    {"another key out of turn", fresh, red, key(1, RemoteKey::other), Verdict::notNow, 0, fresh},
    {"Y outside the question from the side to move", fresh, grey, key(1, RemoteKey::yes),
     Verdict::taken, 0, fresh},
    {"Y outside the question out of turn", fresh, grey, key(2, RemoteKey::yes), Verdict::notNow, 0,
     fresh},
    // Malformed: no such side, no such buttons; the state stays.
    {"side 0", fresh, grey, pointer(0), Verdict::malformed, 0, fresh},
    {"side 3", holding(1, 1), grey, key(3, RemoteKey::giveUp), Verdict::malformed, 0,
     holding(1, 1)},
    {"a fourth button", fresh, grey, buttons(1, 4), Verdict::malformed, 0, fresh},
    {"negative buttons", holding(2, 1), grey, buttons(2, -1), Verdict::malformed, 0, holding(2, 1)},
};

TEST(RemoteRule, DecidesWhoMayActInEachSituation)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RemoteDecision decision = decideRemote(c.state, c.now, c.act);
        EXPECT_EQ(decision.verdict, c.verdict);
        if (c.verdict == Verdict::taken && c.act.kind == Kind::buttons) {
            EXPECT_EQ(decision.buttons, c.buttons);
        }
        EXPECT_EQ(decision.next, c.next);
    }
}

TEST(RemoteRule, AQuestionAskedOrAnsweredLetsWhatWasAskedLapse)
{
    RemoteRuleState state = askedBy(RemoteAsk::newGame, 2);
    state.held[1] = 1;
    EXPECT_EQ(remoteQuestionChanged(state), holding(1, 1));
}

// The classification the rule is fed: the game's own meaning of its keys.
TEST(GameKeys, MeanWhatTheQuestionMakesThem)
{
    const struct {
        std::string key;
        bool question;
        GameKey meaning;
    } keys[] = {
        {"\x1b", false, GameKey::giveUp},
        {"\x1b", true, GameKey::other},
        {"n", false, GameKey::newGame},
        {"N", false, GameKey::newGame},
        {"N", true, GameKey::no},
        {"n", true, GameKey::no},
        {"y", true, GameKey::yes},
        {"Y", true, GameKey::yes},
        {"Y", false, GameKey::other},
        {"e", true, GameKey::other},
        {std::string("\0;", 2), false, GameKey::other},
    };
    for (const auto& k : keys)
        EXPECT_EQ(gameKeyOf(k.key, k.question), k.meaning) << k.key << " question " << k.question;
}

}  // namespace
