// The start-up sequence: mouse, title pictures, palette, setup file.
#include "game/startup.h"

#include "display/palette.h"
#include "display/title_pictures.h"
#include "game/game_state.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/setup_file.h"
#include "shared/board_place.h"
#include "shared/title_overlay.h"

void startUp()
{
    restoreDataLines();
    state.currentPlayer = Player::one;
    buildMouseCallRoutine();
    mouseSetup();
    // Any answer but -1 is only reported; the start-up goes on without a mouse.
    if (mouseReset() != -1)
        printText("Mouse not found", true);
    else
        printText("Mouse found and initialized", true);
    mouseShow();
    setGraphicsMode();
    showTitlePicture("chess", 0, 0, -1);
    showTitlePicture("ymchess", titleOverlay::left, titleOverlay::top,
                     titleOverlay::transparentIndex);
    waitSecondOrKey();
    clearScreen();
    state.slideBuffer.assign(4 * 4001, 0);  // elements 0..4000 of 4 bytes
    state.squareSize = boardPlace::squareSize;
    state.panelWidth = boardPlace::panelWidth;
    // Panel and board are centred together on the 320-pixel width. With squares of 20 and a panel
    // of 100, for example, this is 30 + 100 + 5 = 135, and newGame then sets boardLeft to 136.
    state.slideStopX = (320 - state.panelWidth - 8 * state.squareSize) / 2 + state.panelWidth + 5;
    // This has to follow the title pictures, whose colour tables overwrite palette entries.
    setStartupPalette();
    readSetupFile();
    clearScreen();
    jumpToNewGame();
}
