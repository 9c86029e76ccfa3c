// The end of a game: Esc gives up; the winner is named when a check is on
// record, and Y plays again from the start while N leaves the program.
#include "game/game_end.h"

#include "game/game_state.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "rules/board.h"

namespace {

bool isAnswer(const std::string& key)
{
    const GameKey meaning = gameKeyOf(key, true);
    return meaning == GameKey::yes || meaning == GameKey::no;
}

}  // namespace

void gameOverDialogue()
{
    state.asking = true;
    do {
        if (state.playerInCheck == Player::two) {
            moveTextCursor(2, 15);
            setTextColour(7);
            printText("Check Mate - Player 1 Wins", true);
        }
        if (state.playerInCheck == Player::one) {
            moveTextCursor(2, 15);
            setTextColour(4);
            printText("Check Mate - Player 2 Wins", true);
        }
        moveTextCursor(24, 18);
        printText("PLAY AGAIN Y / N ?  ", false);
        state.playAgainAnswer = waitKey();
    } while (!isAnswer(state.playAgainAnswer));
}

void checkPlayAgain()
{
    if (state.playAgainAnswer.empty())
        return;
    if (gameKeyOf(state.playAgainAnswer, true) == GameKey::yes)
        restartProgram();
    if (gameKeyOf(state.playAgainAnswer, true) == GameKey::no)
        endProgram();
}
