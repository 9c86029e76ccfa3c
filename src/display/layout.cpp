// The screen around the board: the framed left panel with its decorative
// pieces, the status panel texts and the message line.
#include "display/layout.h"

#include "display/display_state.h"
#include "display/pictures.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "shared/panel.h"

namespace {

constexpr const char* creditLine = "A game for two";

// Player one gets 7 and anyone else 4, for both the chosen piece's name and the player's label.
int playerColour() { return rules.currentPlayer == Player::one ? 7 : 4; }

}  // namespace

// The outlines go first, so a decorative piece that overlaps one is drawn over it.
void drawFrame()
{
    for (const panel::Outline& o : panel::frame)
        drawBoxOutline(o.left, o.top, o.right, o.bottom, o.colour);
    for (const panel::Decoration& piece : panel::pile) {
        // loadPicture takes its request from this shared field, so the working cell's picture name
        // is lost here and must be set again before it is used.
        display.pictureName = piece.name;
        loadPicture();
        putPicture(piece.x, piece.y, display.pictureBuffer);
    }
}

void drawStatusPanel()
{
    display.panelShown = true;
    setTextColour(172);
    moveTextCursor(2, 2);
    printText("Left click", true);
    moveTextCursorColumn(2);
    printText(" to choose", true);
    printText("", true);
    moveTextCursorColumn(2);
    printText("Right click", true);
    moveTextCursorColumn(2);
    printText(" to place", true);
    setTextColour(playerColour());
    printText("", true);
    moveTextCursorColumn(5);
    // With no piece chosen, seven spaces take the name's place.
    printText(isPiece(rules.chosenPiece) ? rules.chosenName : "       ", true);
    setTextColour(98);
    printText("", true);
    moveTextCursorColumn(2);
    // The line is left open so that the player's text follows on it in its own colour.
    printText(" Player  ", false);
    setTextColour(playerColour());
    printText(rules.currentPlayer.text(), true);
    setTextColour(98);
    moveTextCursor(panel::ymText.row, panel::ymText.column);
    printText(panel::ymText.text, true);
    moveTextCursor(panel::chessText.row, panel::chessText.column);
    printText(panel::chessText.text, true);
    moveTextCursor(1, 20);
    printText(creditLine, true);
    moveTextCursor(24, 19);
    printText("Hit Esc to give up", false);
}

// The posting time is not updated here, so once the clock differs from it each call adds one, and
// the third such call turns the text into spaces.
void ageMessageLine()
{
    if (timeOfDay() != display.messageTime)
        ++display.messageAge;
    if (display.messageAge >= 3)
        display.messageText.assign(25, ' ');
}

// Ageing comes before the test, so a message can expire unprinted while no piece is chosen.
void serviceMessageLine()
{
    ageMessageLine();
    if (isPiece(rules.chosenPiece)) {
        setTextColour(11);
        // Centres the text: 25 characters give (27 - 25) / 2 + 14 = column 15. The cast keeps the
        // subtraction signed for texts longer than 27.
        moveTextCursor(2, (27 - static_cast<int>(display.messageText.size())) / 2 + 14);
        printText(display.messageText, false);
    }
}
