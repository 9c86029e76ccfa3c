// Move validation: the owner test that every move passes first, the saved
// squares and codes, the pawn rules, the dispatch to the rules of the other
// pieces, and the refusal report.
#include "rules/move_validation.h"

#include <cstdlib>

#include "display/layout.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/king_rule.h"
#include "rules/piece_rules.h"
#include "sound/fm.h"

namespace {

// What tells the two pawns apart.
struct PawnValues {
    int d;  // rows a step: +1 down the screen, -1 up
    int startRow;
    int capturedOwner;  // the player whose pieces it takes
    int promotionRow;
    PieceCode queen;
    int passingRow;        // the target row of taking in passing
    PieceCode passedPawn;  // the pawn taken in passing, one row behind the target
};

constexpr PawnValues player2Pawn{+1, 1, 1, 7, 12, 5, 3};
constexpr PawnValues player1Pawn{-1, 6, 2, 0, 13, 2, 2};

void promote(const PawnValues& pawn)
{
    state.chosenPiece = pawn.queen;
    state.board(state.toRow, state.toCol) = pawn.queen;
}

// True when the pawn's move is accepted at once, so that the validation ends
// without its final step.
bool pawnRule(const PawnValues& pawn)
{
    if (state.savedToCode > 1 && ownerOf(state.savedToCode) == pawn.capturedOwner &&
        state.toRow == state.fromRow + pawn.d && std::abs(state.toCol - state.fromCol) == 1) {
        if (state.toRow == pawn.promotionRow)
            promote(pawn);
        return true;
    }

    // Taking in passing: only from the row beside the passed pawn, only onto
    // the square that pawn passed over with its double step in the move just
    // before. The passed pawn is taken off; the place moves this pawn.
    const int passedRow = pawn.passingRow - pawn.d;
    if (state.fromRow == passedRow && state.toRow == pawn.passingRow &&
        std::abs(state.toCol - state.fromCol) == 1 && state.passedSquareSet == 1 &&
        state.passedSquareRow == state.toRow && state.passedSquareCol == state.toCol &&
        state.board(passedRow, state.toCol) == pawn.passedPawn) {
        state.board(passedRow, state.toCol) = state.shadeGrid[passedRow][state.toCol];
        return true;
    }

    const bool straight = state.toCol == state.fromCol;
    const bool oneStep = state.toRow == state.fromRow + pawn.d;
    const bool twoSteps =
        state.fromRow == pawn.startRow && state.toRow == state.fromRow + 2 * pawn.d;
    if (!(straight && (oneStep || twoSteps)))
        refuseMove();

    // The target is part of the path: a pawn never moves straight onto a piece.
    if (state.toRow != state.fromRow)
        columnScan(state.toCol, state.fromRow, state.toRow, ScanTarget::blocks);

    if (state.toRow == pawn.promotionRow)
        promote(pawn);
    return false;
}

}  // namespace

void refuseMove()
{
    state.toCol = state.fromCol;
    state.toRow = state.fromRow;
    state.moveRefused = 1;
}

void validateMove()
{
    // The move is always the chosen piece's, from the square where it was
    // chosen. Without a piece of the player to move chosen, no rule runs.
    if (!ownPieceChosen()) {
        state.toCol = state.fromCol;
        state.toRow = state.fromRow;
        refusalReport();
        return;
    }
    state.fromRow = state.chosenRow;
    state.fromCol = state.chosenCol;

    const int fromOwner = ownerOf(state.board(state.fromRow, state.fromCol));
    const int toOwner = ownerOf(state.board(state.toRow, state.toCol));
    if (toOwner == fromOwner) {
        state.toCol = state.fromCol;
        state.toRow = state.fromRow;
        refusalReport();
        return;
    }
    state.savedToCode = state.board(state.toRow, state.toCol);
    state.savedToCol = state.toCol;
    state.savedToRow = state.toRow;
    state.savedFromCode = state.board(state.fromRow, state.fromCol);
    takeSnapshot();

    switch (state.savedFromCode) {
    case 2:
        if (pawnRule(player2Pawn))
            return;
        break;
    case 3:
        if (pawnRule(player1Pawn))
            return;
        break;
    case 4:
    case 5:
        knightRule();
        break;
    case 6:
    case 7:
        bishopRule();
        break;
    case 8:
    case 9:
        rookRule();
        break;
    case 10:
    case 11:
        kingRule();
        break;
    case 12:
    case 13:
        queenRule();
        break;
    default:  // an empty source: nothing is refused
        break;
    }
    if (state.moveRefused == 1)
        refusalReport();
}

void refusalReport()
{
    state.messageText = "   You can't do that!    ";
    state.messageTime = timeOfDay();
    state.messageAge = 0;
    serviceMessageLine();
    playRefusalTones();
    state.moveRefused = 0;
    state.pieceChosen = 0;
    state.chosenName = std::string(8, ' ');
}
