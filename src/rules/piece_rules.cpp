// The knight, bishop, rook and queen: each rule leaves the move alone or
// refuses it (target back onto the source); none of them writes a cell.
#include "rules/piece_rules.h"

#include <cstdlib>

#include "rules/move_validation.h"

namespace {

int sign(int value) { return value > 0 ? 1 : -1; }

// Steps 2 and 3 of the rook, which the queen's straight moves share.
void straightScans()
{
    if (state.toRow != state.fromRow)
        columnScan(state.toCol, state.fromRow, state.toRow, ScanTarget::passes);
    if (state.toCol != state.fromCol)
        rowScan(state.toRow, state.fromCol, state.toCol, ScanTarget::passes);
}

}  // namespace

bool blockingCell(PieceCode code) { return code > 1; }

void columnScan(int column, int a, int b, ScanTarget target)
{
    const int s = sign(b - a);
    for (int row = a + s;; row += s) {
        if (blockingCell(state.board(row, column)) &&
            (target == ScanTarget::blocks || row != state.toRow))
            refuseMove();
        if (row == b)
            break;
    }
}

void rowScan(int row, int a, int b, ScanTarget target)
{
    const int s = sign(b - a);
    for (int column = a + s;; column += s) {
        if (blockingCell(state.board(row, column)) &&
            (target == ScanTarget::blocks || column != state.toCol))
            refuseMove();
        if (column == b)
            break;
    }
}

// Runs on the saved target, so a refusal earlier in the rule does not change
// its course. On a line that is not a true diagonal it still walks one column
// a row and skips every cell in the target's row or column.
void diagonalScan()
{
    if (state.savedToRow == state.fromRow || state.savedToCol == state.fromCol)
        return;
    const int s = sign(state.savedToRow - state.fromRow);
    const int t = sign(state.savedToCol - state.fromCol);
    int column = state.fromCol;
    for (int row = state.fromRow + s;; row += s) {
        column += t;
        if (blockingCell(state.board(row, column)) && row != state.savedToRow &&
            column != state.savedToCol)
            refuseMove();
        if (row == state.savedToRow)
            break;
    }
}

void knightRule()
{
    const int dr = std::abs(state.toRow - state.fromRow);
    const int dc = std::abs(state.toCol - state.fromCol);
    if (!((dc == 2 && dr == 1) || (dc == 1 && dr == 2)))
        refuseMove();
}

void bishopRule()
{
    if (std::abs(state.toCol - state.fromCol) != std::abs(state.toRow - state.fromRow))
        refuseMove();
    diagonalScan();
}

void rookRule()
{
    if (state.toCol != state.fromCol && state.toRow != state.fromRow)
        refuseMove();
    straightScans();
}

void queenRule()
{
    const int dr = std::abs(state.toRow - state.fromRow);
    const int dc = std::abs(state.toCol - state.fromCol);
    if (dc != dr && state.toCol != state.fromCol && state.toRow != state.fromRow)
        refuseMove();
    if (state.toCol == state.fromCol || state.toRow == state.fromRow)
        straightScans();
    else
        diagonalScan();
}
