// A new game: the start position, the board drawn and slid to its place, the
// left panel, then the main loop.
#include "display/layout.h"
#include "display/pictures.h"
#include "game/game_state.h"
#include "game/startup.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

// Moves the band x 35..314 one pixel to the right, strip by strip from the
// right so every strip is taken before its left neighbour covers it, until
// the probe pixel at (slideStopX, 100) shows colour 0.
void slideBoard()
{
    while (readPixel(state.slideStopX, 100) != 0)
        for (int x = 295; x >= 16; x -= 20) {
            grabRect(x, 1, x + 19, 199, state.slideBuffer);
            putPicture(x + 1, 1, state.slideBuffer);
        }
}

// What program start gives a game, so that a game begun with the new-game
// key starts as fresh as the first one.
void resetPerGameState()
{
    state.currentPlayer = player1;
    state.king1Moves = state.king2Moves = 0;
    state.corner1Col0Moves = state.corner1Col7Moves = 0;
    state.corner2Col0Moves = state.corner2Col7Moves = 0;
    state.passedSquareSet = 0;
    state.pieceChosen = 0;
    state.chosenPiece = 0;
    state.chosenName.clear();
    state.chosenOwner.clear();
}

}  // namespace

void newGame()
{
    resetPerGameState();
    clearScreen();
    mouseSwitch("Off");
    state.messageText = std::string(25, ' ');
    for (int row = 0; row <= 7; ++row)
        for (int col = 0; col <= 7; ++col)
            state.board(row, col) = state.startGrid[row][col];
    state.boardLeft = (320 - 8 * state.squareSize) / 2;
    state.boardTop = (200 - 8 * state.squareSize) / 2;
    drawBoard();
    slideBoard();
    state.boardLeft = state.slideStopX + 1;
    drawFrame();
    mouseSwitch("On");
    state.kingCastled[1] = 0;
    state.kingCastled[2] = 0;
    // Until the first move, a take-back goes back to the start position.
    takeSnapshot();
    mainLoop();
}
