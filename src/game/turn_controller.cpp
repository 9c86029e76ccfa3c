// The turn controller: choose, place, the new-game key, and the counters of
// king and rook moves that castling depends on.
#include "game/turn_controller.h"

#include <cstdlib>

#include "display/pictures.h"
#include "game/game_state.h"
#include "game/startup.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

bool ownCode(PieceCode code)
{
    return (state.currentPlayer == player1 && ownerOf(code) == 1) ||
           (state.currentPlayer == player2 && ownerOf(code) == 2);
}

void choose()
{
    state.fromCol = state.toCol;
    state.fromRow = state.toRow;
    state.drawCol = state.toCol;
    state.drawRow = state.toRow;
    const PieceCode v = state.board(state.toRow, state.toCol);
    if (isEmpty(v) || ownCode(v)) {
        state.chosenPiece = v;
        state.chosenRow = state.toRow;
        state.chosenCol = state.toCol;
        nameChosenPicture();
        state.pieceChosen = 1;
    }
}

// A move from or onto a corner ends that side's castling for good: the rook
// has left, or has been taken, or was gone already.
void countCorners(int row, int& col0Moves, int& col7Moves)
{
    const auto touches = [&](int c) {
        return (state.fromRow == row && state.fromCol == c) ||
               (state.toRow == row && state.toCol == c);
    };
    if (touches(0))
        ++col0Moves;
    if (touches(7))
        ++col7Moves;
}

void countMove()
{
    if (state.chosenPiece == piece::king2)
        ++state.king2Moves;
    if (state.chosenPiece == piece::king1)
        ++state.king1Moves;
    countCorners(7, state.corner1Col0Moves, state.corner1Col7Moves);
    countCorners(0, state.corner2Col0Moves, state.corner2Col7Moves);
}

// After a pawn's double step the square it passed over may be taken in
// passing, in the next move only.
void notePassedSquare()
{
    const bool pawn = state.chosenPiece == piece::pawn2 || state.chosenPiece == piece::pawn1;
    state.passedSquareSet = pawn && std::abs(state.toRow - state.fromRow) == 2 ? 1 : 0;
    state.passedSquareRow = (state.fromRow + state.toRow) / 2;
    state.passedSquareCol = state.toCol;
}

void place()
{
    if (state.fromCol == state.toCol && state.fromRow == state.toRow)
        return;
    if (!ownPieceChosen())
        return;
    countMove();
    notePassedSquare();
    state.board(state.toRow, state.toCol) = state.chosenPiece;
    state.board(state.fromRow, state.fromCol) = state.shadeGrid[state.fromRow][state.fromCol];
    drawBoard();
    state.currentPlayer = otherPlayer(state.currentPlayer);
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
