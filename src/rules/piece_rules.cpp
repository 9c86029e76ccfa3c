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
    if (rules.toRow != rules.fromRow)
        columnScan(rules.toCol, rules.fromRow, rules.toRow, ScanTarget::passes);
    if (rules.toCol != rules.fromCol)
        rowScan(rules.toRow, rules.fromCol, rules.toCol, ScanTarget::passes);
}

}  // namespace

bool blockingCell(PieceCode code) { return isPiece(code); }

void columnScan(int column, int a, int b, ScanTarget target)
{
    const int s = sign(b - a);
    for (int row = a + s;; row += s) {
        if (blockingCell(rules.board(row, column)) &&
            (target == ScanTarget::blocks || row != rules.toRow))
            refuseMove();
        if (row == b)
            break;
    }
}

void rowScan(int row, int a, int b, ScanTarget target)
{
    const int s = sign(b - a);
    for (int column = a + s;; column += s) {
        if (blockingCell(rules.board(row, column)) &&
            (target == ScanTarget::blocks || column != rules.toCol))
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
    if (rules.savedToRow == rules.fromRow || rules.savedToCol == rules.fromCol)
        return;
    const int s = sign(rules.savedToRow - rules.fromRow);
    const int t = sign(rules.savedToCol - rules.fromCol);
    int column = rules.fromCol;
    for (int row = rules.fromRow + s;; row += s) {
        column += t;
        if (blockingCell(rules.board(row, column)) && row != rules.savedToRow &&
            column != rules.savedToCol)
            refuseMove();
        if (row == rules.savedToRow)
            break;
    }
}

void knightRule()
{
    const int dr = std::abs(rules.toRow - rules.fromRow);
    const int dc = std::abs(rules.toCol - rules.fromCol);
    if (!((dc == 2 && dr == 1) || (dc == 1 && dr == 2)))
        refuseMove();
}

void bishopRule()
{
    if (std::abs(rules.toCol - rules.fromCol) != std::abs(rules.toRow - rules.fromRow))
        refuseMove();
    diagonalScan();
}

void rookRule()
{
    if (rules.toCol != rules.fromCol && rules.toRow != rules.fromRow)
        refuseMove();
    straightScans();
}

void queenRule()
{
    const int dr = std::abs(rules.toRow - rules.fromRow);
    const int dc = std::abs(rules.toCol - rules.fromCol);
    if (dc != dr && rules.toCol != rules.fromCol && rules.toRow != rules.fromRow)
        refuseMove();
    if (rules.toCol == rules.fromCol || rules.toRow == rules.fromRow)
        straightScans();
    else
        diagonalScan();
}
