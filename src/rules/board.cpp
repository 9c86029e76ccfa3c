// The board's cells, the owner of a code, the choice and the snapshot of a move.
#include "rules/board.h"

#include "platform/platform.h"

std::size_t Board::index(int row, int column)
{
    if (row < first || row > last || column < first || column > last)
        fatalError("Subscript out of range", "board");
    return static_cast<std::size_t>((row - first) * side + (column - first));
}

int ownerOf(PieceCode code)
{
    if (code < piece::first || code > piece::last)
        return 0;
    return code % 2 == 1 ? 1 : 2;
}

bool ownPieceChosen()
{
    return rules.pieceChosen == 1 && isPiece(rules.chosenPiece) &&
           rules.chosenOwner == rules.currentPlayer;
}

void takeSnapshot() { rules.beforeMove = rules; }

void restoreSnapshot() { static_cast<Position&>(rules) = rules.beforeMove; }
