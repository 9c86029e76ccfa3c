// Move validation: the owner test that every move passes first, the saved
// squares and codes, the pawn rules, the dispatch to the rules of the other
// pieces, and the refusal report.
#include "rules/move_validation.h"

#include <cstdlib>

#include "rules/board.h"
#include "rules/king_rule.h"
#include "rules/piece_rules.h"
#include "rules/player_notices.h"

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

constexpr PawnValues player2Pawn{+1, 1, 1, 7, piece::queen2, 5, piece::pawn1};
constexpr PawnValues player1Pawn{-1, 6, 2, 0, piece::queen1, 2, piece::pawn2};

void promote(const PawnValues& pawn)
{
    rules.chosenPiece = pawn.queen;
    rules.board(rules.toRow, rules.toCol) = pawn.queen;
}

// True when the pawn's move is accepted at once, so that the validation ends
// without its final step.
bool pawnRule(const PawnValues& pawn)
{
    if (isPiece(rules.savedToCode) && ownerOf(rules.savedToCode) == pawn.capturedOwner &&
        rules.toRow == rules.fromRow + pawn.d && std::abs(rules.toCol - rules.fromCol) == 1) {
        if (rules.toRow == pawn.promotionRow)
            promote(pawn);
        return true;
    }

    // Taking in passing: only from the row beside the passed pawn, only onto
    // the square that pawn passed over with its double step in the move just
    // before. The passed pawn is taken off; the place moves this pawn.
    const int passedRow = pawn.passingRow - pawn.d;
    if (rules.fromRow == passedRow && rules.toRow == pawn.passingRow &&
        std::abs(rules.toCol - rules.fromCol) == 1 && rules.passedSquareSet == 1 &&
        rules.passedSquareRow == rules.toRow && rules.passedSquareCol == rules.toCol &&
        rules.board(passedRow, rules.toCol) == pawn.passedPawn) {
        rules.board(passedRow, rules.toCol) = rules.shadeGrid[passedRow][rules.toCol];
        return true;
    }

    const bool straight = rules.toCol == rules.fromCol;
    const bool oneStep = rules.toRow == rules.fromRow + pawn.d;
    const bool twoSteps =
        rules.fromRow == pawn.startRow && rules.toRow == rules.fromRow + 2 * pawn.d;
    if (!(straight && (oneStep || twoSteps)))
        refuseMove();

    // The target is part of the path: a pawn never moves straight onto a piece.
    if (rules.toRow != rules.fromRow)
        columnScan(rules.toCol, rules.fromRow, rules.toRow, ScanTarget::blocks);

    if (rules.toRow == pawn.promotionRow)
        promote(pawn);
    return false;
}

}  // namespace

void refuseMove()
{
    rules.toCol = rules.fromCol;
    rules.toRow = rules.fromRow;
    rules.moveRefused = 1;
}

void validateMove()
{
    // The move is always the chosen piece's, from the square where it was
    // chosen. Without a piece of the player to move chosen, no rule runs.
    if (!ownPieceChosen()) {
        rules.toCol = rules.fromCol;
        rules.toRow = rules.fromRow;
        refusalReport();
        return;
    }
    rules.fromRow = rules.chosenRow;
    rules.fromCol = rules.chosenCol;

    const int fromOwner = ownerOf(rules.board(rules.fromRow, rules.fromCol));
    const int toOwner = ownerOf(rules.board(rules.toRow, rules.toCol));
    if (toOwner == fromOwner) {
        rules.toCol = rules.fromCol;
        rules.toRow = rules.fromRow;
        refusalReport();
        return;
    }
    rules.savedToCode = rules.board(rules.toRow, rules.toCol);
    rules.savedToCol = rules.toCol;
    rules.savedToRow = rules.toRow;
    rules.savedFromCode = rules.board(rules.fromRow, rules.fromCol);
    takeSnapshot();

    switch (rules.savedFromCode) {
    case piece::pawn2:
        if (pawnRule(player2Pawn))
            return;
        break;
    case piece::pawn1:
        if (pawnRule(player1Pawn))
            return;
        break;
    case piece::knight2:
    case piece::knight1:
        knightRule();
        break;
    case piece::bishop2:
    case piece::bishop1:
        bishopRule();
        break;
    case piece::rook2:
    case piece::rook1:
        rookRule();
        break;
    case piece::king2:
    case piece::king1:
        kingRule();
        break;
    case piece::queen2:
    case piece::queen1:
        queenRule();
        break;
    default:  // an empty source: nothing is refused
        break;
    }
    if (rules.moveRefused == 1)
        refusalReport();
}

void refusalReport()
{
    noticeRefusal();
    rules.moveRefused = 0;
    rules.pieceChosen = 0;
    rules.chosenName = std::string(8, ' ');
}
