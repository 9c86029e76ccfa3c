// The king: the one-square step, and castling with its probes of the squares
// the king stands on, passes over and lands on; the castling rook is moved
// here, the king by the turn controller.
#include "rules/king_rule.h"

#include <cstdlib>

#include "platform/platform.h"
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
    if (rules.currentPlayer == player1)
        return {7, piece::king1, piece::rook1};
    return {0, piece::king2, piece::rook2};
}

bool countersAllow(int corner1Moves, int corner2Moves)
{
    return (rules.currentPlayer == player2 && rules.king2Moves == 0 && corner2Moves == 0) ||
           (rules.currentPlayer == player1 && rules.king1Moves == 0 && corner1Moves == 0);
}

void probe(int col)
{
    rules.kingRow = rules.savedToRow;
    rules.kingCol = col;
    testKing(rules.kingRow, rules.kingCol, rules.currentPlayer, KingTestMode::Probe);
}

void castle(const CastlingSide& side)
{
    const CastlingPlayer player = castlingPlayer();
    const int h = player.homeRow;

    // The king walks from column 4 over the passed column onto the landing
    // column and back, each probed with the king standing there; the two
    // cells it passed get back what they held, whatever the outcome.
    const PieceCode passedCell = rules.board(h, side.passed);
    const PieceCode landingCell = rules.board(h, side.landing);
    rules.attackFound = 0;
    rules.board(h, 4) = rules.shadeGrid[h][4];
    rules.board(h, side.passed) = player.king;
    probe(side.passed);
    rules.board(h, side.passed) = passedCell;
    rules.board(h, side.landing) = player.king;
    probe(side.landing);
    rules.board(h, side.landing) = landingCell;
    rules.board(h, 4) = player.king;
    probe(4);

    if (rules.attackFound == 1) {
        rules.moveRefused = 1;
        return;
    }
    grantCastling();
    if (rules.moveRefused == 0) {
        rules.board(h, side.corner) = rules.shadeGrid[h][side.corner];
        rules.board(h, side.rookTo) = player.rook;
    }
}

// Castling starts from the player's own king on its home square, towards the
// player's own rook in that side's corner.
bool castlingFrom(const CastlingSide& side)
{
    const CastlingPlayer player = castlingPlayer();
    const int h = player.homeRow;
    return rules.fromRow == h && rules.fromCol == 4 && rules.savedToRow == h &&
           rules.savedToCol == side.landing && rules.board(h, 4) == player.king &&
           rules.board(h, side.corner) == player.rook;
}

}  // namespace

void grantCastling()
{
    // Entry 1 for player 2's king, entry 2 for player 1's.
    const int k = rules.board(rules.fromRow, rules.fromCol) - (piece::king2 - 1);
    if (k < 1 || k > 2)
        fatalError("Subscript out of range", "kingCastled");
    if (rules.kingCastled[k] != 0)
        return;
    rules.toCol = rules.savedToCol;
    rules.toRow = rules.savedToRow;
    rules.moveRefused = 0;
    rules.kingCastled[k] = 1;
}

void kingRule()
{
    // A castling move, two columns wide, is refused here first; the castling
    // grant withdraws that refusal.
    if (std::abs(rules.toCol - rules.fromCol) > 1 || std::abs(rules.toRow - rules.fromRow) > 1)
        refuseMove();

    const int row = rules.savedToRow;
    if (castlingFrom(shortSide) && isEmpty(rules.board(row, 5)) && isEmpty(rules.board(row, 6)) &&
        countersAllow(rules.corner1Col7Moves, rules.corner2Col7Moves))
        castle(shortSide);
    if (castlingFrom(longSide) && isEmpty(rules.board(row, 1)) && isEmpty(rules.board(row, 3)) &&
        isEmpty(rules.board(row, 2)) &&
        countersAllow(rules.corner1Col0Moves, rules.corner2Col0Moves))
        castle(longSide);
}
