// The input wait: poll keyboard and pointer until something changes, keep the
// two squares of the current move drawn, age the message line; then map the
// pointer onto the board and have a place judged.
#include "game/input_step.h"

#include <cctype>

#include "display/layout.h"
#include "display/pictures.h"
#include "game/game_end.h"
#include "game/game_state.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "rules/board.h"
#include "rules/move_validation.h"

namespace {

// A key as a command: "" is none, N the new-game key with or without Shift.
Command commandOfKey(const std::string& key)
{
    if (key.empty())
        return Command::none;
    return gameKeyOf(key, false) == GameKey::newGame ? Command::newGameKey : Command::key;
}

// The drain's wait, which only a movement ends: marked for the view while it lasts.
struct DrainWait {
    DrainWait() { state.awaitingMovement = true; }
    ~DrainWait() { state.awaitingMovement = false; }
    DrainWait(const DrainWait&) = delete;
    DrainWait& operator=(const DrainWait&) = delete;
};

// The input wait, marked for the view once it has looked and found nothing new.
struct InputWait {
    InputWait() = default;
    ~InputWait() { state.waitingForInput = false; }
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;
};

void drawSquareAt(int row, int col)
{
    state.drawRow = row;
    state.drawCol = col;
    drawSquare();
}

}  // namespace

void waitForInput()
{
    const std::int16_t snapX = state.pointerX, snapY = state.pointerY;
    const std::int16_t snapButtons = state.buttonCode;
    const InputWait wait;
    while (state.pointerX == snapX && state.pointerY == snapY && state.buttonCode == snapButtons &&
           state.command == Command::none) {
        const std::string key = pollKey();
        state.command = commandOfKey(key);
        if (gameKeyOf(key, false) == GameKey::giveUp) {
            state.waitingForInput = false;
            gameOverDialogue();
            return;
        }
        readPointerStatus(state.buttonCode, state.pointerX, state.pointerY);
        drawSquareAt(state.fromRow, state.fromCol);
        drawSquareAt(state.toRow, state.toCol);
        ageMessageLine();
        state.waitingForInput = true;  // the loop goes on only where this looked found nothing
    }
}

void inputStep()
{
    // The drain: what is left of the last event (a held button, a key typed
    // meanwhile) is used up, so one click is one event.
    for (;;) {
        const std::string key = pollKey();
        if (key.empty() && state.command == Command::none && state.buttonCode == 0)
            break;
        state.command = Command::none;
        state.buttonCode = 0;
        {
            const DrainWait drain;
            waitForInput();
        }
        checkPlayAgain();
    }
    state.fromCol = state.toCol;
    state.fromRow = state.toRow;
    do {
        waitForInput();
        checkPlayAgain();
        serviceMessageLine();
    } while (state.buttonCode == 0 && state.command == Command::none);

    if (state.buttonCode != 0)
        state.lastRefusal = Refusal::none;  // a new click: what was refused before is past
    const int px = state.pointerX / 2;
    const int dx = px - state.boardLeft;
    const int dy = state.pointerY - state.boardTop;
    state.pointerOnBoard = dx >= 0 && dx <= 159 && dy >= 0 && dy <= 159;
    if (!state.pointerOnBoard)
        return;
    state.toCol = dx / 20;
    state.toRow = dy / 20;
    if (state.buttonCode == 2)
        validateMove();
}
