// The turn controller: choose, place, the new-game key, and the counters of
// king and rook moves that castling depends on.
#include "game/turn_controller.h"

#include "display/pictures.h"
#include "game/startup.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

bool ownPiece(PieceCode code)
{
    return (state.currentPlayer == "1" && ownerOf(code) == 1) ||
           (state.currentPlayer == "2" && ownerOf(code) == 2);
}

void choose()
{
    state.fromCol = state.toCol;
    state.fromRow = state.toRow;
    state.drawCol = state.toCol;
    state.drawRow = state.toRow;
    const PieceCode v = state.board(state.toRow, state.toCol);
    if (v == 0 || v == 1 || ownPiece(v)) {
        state.chosenPiece = v;
        namePicture();
        state.pieceChosen = 1;
    }
}

void countMove()
{
    switch (state.chosenPiece) {
    case 10:
        ++state.king2Moves;
        break;
    case 11:
        ++state.king1Moves;
        break;
    case 8:
        if (state.fromCol == 0)
            ++state.rook2Col0Moves;
        if (state.fromCol == 7)
            ++state.rook2Col7Moves;
        break;
    case 9:
        if (state.fromCol == 0)
            ++state.rook1Col0Moves;
        if (state.fromCol == 7)
            ++state.rook1Col7Moves;
        break;
    default:
        break;
    }
}

void place()
{
    if (state.fromCol == state.toCol && state.fromRow == state.toRow)
        return;
    if (state.chosenPiece <= 1 || state.pieceChosen != 1 || state.chosenOwner != state.currentPlayer)
        return;
    countMove();
    state.board(state.toRow, state.toCol) = state.chosenPiece;
    state.board(state.fromRow, state.fromCol) = state.shadeGrid[state.fromRow][state.fromCol];
    drawBoard();
    state.currentPlayer = state.currentPlayer == "1" ? "2" : "1";
    state.chosenName = std::string(8, ' ');
}

}  // namespace

void turnController()
{
    if (state.buttonCode == 1)
        state.commandText = "choose";
    if (state.buttonCode == 2)
        state.commandText = "place";
    if (state.buttonCode != 0) {
        state.pointerX = 100;
        state.pointerY = 100;
    }
    if (state.commandText == "choose")
        choose();
    else if (state.commandText == "place")
        place();
    else if (state.commandText == "n" || state.commandText == "N")
        jumpToNewGame();
}

void grantCastling()
{
    const int k = state.board(state.fromRow, state.fromCol) - 9;
    if (k < 1 || k > 2)
        fatalError("Subscript out of range", "kingCastled");
    if (state.kingCastled[k] != 0)
        return;
    state.toCol = state.savedToCol;
    state.toRow = state.savedToRow;
    state.moveRefused = 0;
    state.kingCastled[k] = 1;
}
