// The king: the one-square step, and castling with its probes of the squares
// the king stands on, passes over and lands on; the castling rook is moved
// here, the king by the turn controller.
#include "rules/king_rule.h"

#include <cstdlib>

#include "game/turn_controller.h"
#include "rules/board.h"
#include "rules/check.h"
#include "rules/move_validation.h"

namespace {

// The columns of one side's castling.
struct CastlingSide {
    int passed;   // the column the king passes over
    int landing;  // the king's target column
    int corner;   // the rook's column before
    int rookTo;   // and after
};

constexpr CastlingSide shortSide{5, 6, 7, 5};
constexpr CastlingSide longSide{3, 2, 0, 3};

// The empty code castling writes into a cell it empties: light (1) where
// row + column is even, dark (0) where it is odd, whatever the setup says.
PieceCode fixedEmptyCode(int row, int col) { return (row + col) % 2 == 0 ? 1 : 0; }

bool isRook(PieceCode code) { return code == 8 || code == 9; }

bool countersAllow(int rook1Moves, int rook2Moves)
{
    return (state.currentPlayer == "2" && state.king2Moves == 0 && rook2Moves == 0) ||
           (state.currentPlayer == "1" && state.king1Moves == 0 && rook1Moves == 0);
}

void probe(int col)
{
    state.kingRow = state.savedToRow;
    state.kingCol = col;
    testKing(state.kingRow, state.kingCol, state.currentPlayer, KingTestMode::Probe);
}

void castle(const CastlingSide& side)
{
    const bool player1 = state.currentPlayer == "1";
    const int h = player1 ? 7 : 0;
    const PieceCode king = player1 ? 11 : 10;
    const PieceCode rook = player1 ? 9 : 8;

    // The walk is on the player's home row and the probes on the clicked row;
    // the two differ only when the source is not the player's own unmoved king.
    // The king walks from column 4 over the passed column onto the landing
    // column and back, each probed with the king standing there. The cells it
    // passed keep their fixed empty codes, also when the castling is refused.
    state.attackFound = 0;
    state.board(h, 4) = fixedEmptyCode(h, 4);
    state.board(h, side.passed) = king;
    probe(side.passed);
    state.board(h, side.passed) = fixedEmptyCode(h, side.passed);
    state.board(h, side.landing) = king;
    probe(side.landing);
    state.board(h, side.landing) = fixedEmptyCode(h, side.landing);
    state.board(h, 4) = king;
    probe(4);

    if (state.attackFound == 1) {
        state.moveRefused = 1;
        return;
    }
    grantCastling();
    if (state.moveRefused == 0) {
        state.board(h, side.corner) = fixedEmptyCode(h, side.corner);
        state.board(h, side.rookTo) = rook;
    }
}

}  // namespace

void kingRule()
{
    // A castling move, two columns wide, is refused here first; the castling
    // grant withdraws that refusal.
    if (std::abs(state.toCol - state.fromCol) > 1 || std::abs(state.toRow - state.fromRow) > 1)
        refuseMove();

    // Deliberately neither the king's column nor whose rook stands in the
    // corner is tested: a rook of either player will do, the rook written is
    // the mover's.
    const int row = state.savedToRow;
    if (state.fromRow == row && state.savedToCol == 6 && isRook(state.board(row, 7)) &&
        state.board(row, 5) < 2 && state.board(row, 6) < 2 &&
        countersAllow(state.rook1Col7Moves, state.rook2Col7Moves))
        castle(shortSide);
    if (state.fromRow == row && state.savedToCol == 2 && isRook(state.board(row, 0)) &&
        state.board(row, 1) < 2 && state.board(row, 3) < 2 && state.board(row, 2) < 2 &&
        countersAllow(state.rook1Col0Moves, state.rook2Col0Moves))
        castle(longSide);
}
