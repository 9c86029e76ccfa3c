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

// The values of the player to move's castling: the home row, the king and the rook.
struct CastlingPlayer {
    int homeRow;
    PieceCode king, rook;
};

CastlingPlayer castlingPlayer()
{
    if (state.currentPlayer == "1")
        return {7, 11, 9};
    return {0, 10, 8};
}

bool countersAllow(int corner1Moves, int corner2Moves)
{
    return (state.currentPlayer == "2" && state.king2Moves == 0 && corner2Moves == 0) ||
           (state.currentPlayer == "1" && state.king1Moves == 0 && corner1Moves == 0);
}

void probe(int col)
{
    state.kingRow = state.savedToRow;
    state.kingCol = col;
    testKing(state.kingRow, state.kingCol, state.currentPlayer, KingTestMode::Probe);
}

void castle(const CastlingSide& side)
{
    const CastlingPlayer player = castlingPlayer();
    const int h = player.homeRow;

    // The king walks from column 4 over the passed column onto the landing
    // column and back, each probed with the king standing there; the two
    // cells it passed get back what they held, whatever the outcome.
    const PieceCode passedCell = state.board(h, side.passed);
    const PieceCode landingCell = state.board(h, side.landing);
    state.attackFound = 0;
    state.board(h, 4) = state.shadeGrid[h][4];
    state.board(h, side.passed) = player.king;
    probe(side.passed);
    state.board(h, side.passed) = passedCell;
    state.board(h, side.landing) = player.king;
    probe(side.landing);
    state.board(h, side.landing) = landingCell;
    state.board(h, 4) = player.king;
    probe(4);

    if (state.attackFound == 1) {
        state.moveRefused = 1;
        return;
    }
    grantCastling();
    if (state.moveRefused == 0) {
        state.board(h, side.corner) = state.shadeGrid[h][side.corner];
        state.board(h, side.rookTo) = player.rook;
    }
}

// Castling starts from the player's own king on its home square, towards the
// player's own rook in that side's corner.
bool castlingFrom(const CastlingSide& side)
{
    const CastlingPlayer player = castlingPlayer();
    const int h = player.homeRow;
    return state.fromRow == h && state.fromCol == 4 && state.savedToRow == h &&
           state.savedToCol == side.landing && state.board(h, 4) == player.king &&
           state.board(h, side.corner) == player.rook;
}

}  // namespace

void kingRule()
{
    // A castling move, two columns wide, is refused here first; the castling
    // grant withdraws that refusal.
    if (std::abs(state.toCol - state.fromCol) > 1 || std::abs(state.toRow - state.fromRow) > 1)
        refuseMove();

    const int row = state.savedToRow;
    if (castlingFrom(shortSide) && state.board(row, 5) < 2 && state.board(row, 6) < 2 &&
        countersAllow(state.corner1Col7Moves, state.corner2Col7Moves))
        castle(shortSide);
    if (castlingFrom(longSide) && state.board(row, 1) < 2 && state.board(row, 3) < 2 &&
        state.board(row, 2) < 2 && countersAllow(state.corner1Col0Moves, state.corner2Col0Moves))
        castle(longSide);
}
