// The board's cells and the one shared game state.
#include "rules/board.h"

#include "platform/platform.h"

GameState state;

std::size_t Board::index(int row, int column)
{
    if (row < first || row > last || column < first || column > last)
        fatalError("Subscript out of range", "board");
    return static_cast<std::size_t>((row - first) * side + (column - first));
}

int ownerOf(PieceCode code)
{
    if (code < 2 || code > 13)
        return 0;
    return code % 2 == 1 ? 1 : 2;
}

bool ownPieceChosen()
{
    return state.pieceChosen == 1 && state.chosenPiece > 1 &&
           state.chosenOwner == state.currentPlayer;
}

void takeSnapshot() { state.beforeMove = state; }

void restoreSnapshot() { static_cast<Position&>(state) = state.beforeMove; }
