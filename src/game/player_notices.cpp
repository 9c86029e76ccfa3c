// What the rules tell the player, shown and sounded: the message line, the
// check notice at text row 24, column 5, the tones, the board and the panel.
#include "rules/player_notices.h"

#include "display/layout.h"
#include "display/pictures.h"
#include "game/game_state.h"
#include "platform/platform.h"
#include "sound/fm.h"

namespace {

// The tones of a refusal or a check sound only while the last choose took a piece.
bool pieceTaken() { return isPiece(state.chosenPiece); }

}  // namespace

// A refusal is shown and sounded only while the player to move has a piece
// chosen: a right click with nothing chosen is refused silently.
void noticeRefusal()
{
    if (!ownPieceChosen())
        return;
    state.messageText = "   You can't do that!    ";
    state.messageTime = timeOfDay();
    state.messageAge = 0;
    ++state.refusalsShown;
    serviceMessageLine();
    playRefusalTones(pieceTaken());
}

void noticeCheck()
{
    setTextColour(64);
    moveTextCursor(24, 5);
    printText("Check", false);
    checkAlarm(pieceTaken());
}

// Five blanks in whatever colour is set.
void noticeCheckOver()
{
    moveTextCursor(24, 5);
    printText("     ", false);
}

void noticePositionRestored()
{
    ++state.movesTakenBack;
    drawBoard();
}

void noticeKingsScanned() { drawStatusPanel(); }
