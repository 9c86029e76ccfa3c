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

}  // namespace

void newGame()
{
    clearScreen();
    state.panelShown = false;
    mouseSwitch("Off");
    state.messageText = std::string(25, ' ');
    // The start position with player 1 to move, nothing chosen, no check on
    // record (the first scan announces a check the start holds): a game
    // begun with the new-game key starts as fresh as the first one.
    resetRules();
    state.boardLeft = (320 - 8 * state.squareSize) / 2;
    state.boardTop = (200 - 8 * state.squareSize) / 2;
    drawBoard();
    state.sliding = true;
    slideBoard();
    state.sliding = false;
    state.boardLeft = state.slideStopX + 1;
    drawFrame();
    mouseSwitch("On");
    mainLoop();
}
