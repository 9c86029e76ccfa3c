// The screen around the board: the framed left panel with its decorative
// pieces, the status panel texts and the message line.
#include "display/layout.h"

#include <array>
#include <cstdlib>

#include "display/display_state.h"
#include "display/pictures.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

struct Decoration {
    const char* name;
    int x, y;
};

const std::array<Decoration, 11> decorations = {{
    {"pawn", 74, 90},
    {"rook", 60, 91},
    {"knight", 46, 93},
    {"bishop", 32, 97},
    {"queen", 18, 102},
    {"king", 4, 111},
    {"pawn", 75, 158},
    {"knight", 59, 148},
    {"bishop", 45, 139},
    {"rook", 27, 133},
    {"pawn", 11, 125},
}};

constexpr const char* creditLine = "A game for two";

int playerColour() { return rules.currentPlayer == player1 ? 7 : 4; }

}  // namespace

void drawFrame()
{
    for (const int v : {2, 1, 0, -1, -2})
        drawBoxOutline(3 - v, 3 - v, 98 + v, 196 + v, 25 - std::abs(3 * v));
    for (const Decoration& piece : decorations) {
        display.pictureName = piece.name;
        loadPicture();
        putPicture(piece.x, piece.y, display.pictureBuffer);
    }
}

void drawStatusPanel()
{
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
    printText(isPiece(rules.chosenPiece) ? rules.chosenName : "       ", true);
    setTextColour(98);
    printText("", true);
    moveTextCursorColumn(2);
    printText(" Player  ", false);
    setTextColour(playerColour());
    printText(rules.currentPlayer, true);
    setTextColour(98);
    moveTextCursor(16, 8);
    printText("YM", true);
    moveTextCursor(22, 3);
    printText("Chess", true);
    moveTextCursor(1, 20);
    printText(creditLine, true);
    moveTextCursor(24, 19);
    printText("Hit Esc to give up", false);
}

void ageMessageLine()
{
    if (timeOfDay() != display.messageTime)
        ++display.messageAge;
    if (display.messageAge >= 3)
        display.messageText = std::string(25, ' ');
}

void serviceMessageLine()
{
    ageMessageLine();
    if (isPiece(rules.chosenPiece)) {
        setTextColour(11);
        moveTextCursor(2, (27 - static_cast<int>(display.messageText.size())) / 2 + 14);
        printText(display.messageText, false);
    }
}
