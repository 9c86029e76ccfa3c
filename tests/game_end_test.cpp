// The end of a game: Esc gives up, the winner is named when a check is on
// record, and the answer to the play-again question restarts or ends.
#include <gtest/gtest.h>

#include "game/game_end.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/screen_text.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "support.h"

namespace {

class GameEnd : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        state = {};
        setGraphicsMode();
        setTextColour(98);
    }
};

}  // namespace

TEST_F(GameEnd, TheDialogueNamesTheWinnerOfARecordedCheck)
{
    const struct {
        std::optional<Player> inCheck;
        const char* winnerLine;
        int colour;
    } cases[] = {
        {Player::two, "Check Mate - Player 1 Wins", 7},
        {Player::one, "Check Mate - Player 2 Wins", 4},
        {std::nullopt, "                          ", 98},
    };
    for (const auto& c : cases) {
        SetUp();
        state.playerInCheck = c.inCheck;
        pushKey("n");
        gameOverDialogue();
        EXPECT_EQ(textCells(2, 15, 26), c.winnerLine) << c.winnerLine;
        EXPECT_EQ(textCells(24, 18, 20), "PLAY AGAIN Y / N ?  ");
        EXPECT_EQ(textCellColour(24, 18), c.colour) << c.winnerLine;  // the colour set last
        EXPECT_EQ(state.playAgainAnswer, "n");
    }
}

TEST_F(GameEnd, OtherAnswersAskAgain)
{
    for (const char* key : {"x", "\x1b", "\r", "Y"})
        pushKey(key);
    gameOverDialogue();
    EXPECT_EQ(state.playAgainAnswer, "Y");
    EXPECT_FALSE(keyWaiting());
}

TEST_F(GameEnd, TheAnswerRestartsOrEndsTheProgram)
{
    const struct {
        const char* answer;
        bool jumps;
        Jump to;
    } cases[] = {{"Y", true, Jump::restart}, {"y", true, Jump::restart}, {"N", true, Jump::end},
                 {"n", true, Jump::end},     {"", false, Jump::end},     {"x", false, Jump::end}};
    for (const auto& c : cases) {
        state.playAgainAnswer = c.answer;
        try {
            checkPlayAgain();
            EXPECT_FALSE(c.jumps) << c.answer;
        } catch (const ProgramJump& jump) {
            EXPECT_TRUE(c.jumps) << c.answer;
            EXPECT_EQ(jump.to, c.to) << c.answer;
        }
    }
}

TEST(GameEndInPlay, EscDuringTheDrainStillEndsTheGame)
{
    DataDirectory data;
    // Esc right after a click, before the pointer moves: the drain is
    // polling, and Esc starts the dialogue even there.
    EXPECT_EQ(runGame("left 6 4\nkey esc\nkey n\n"), "endProgram");
    // A key already waiting when the input step starts is thrown away.
    EXPECT_EQ(runGame("key esc\nkey n\n"), "waiting");
}
