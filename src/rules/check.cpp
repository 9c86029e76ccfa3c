// Check detection: the attack test on a king's square, the announcement and
// erasing of the check notice, the take-back of a move into check, and the
// scan of both kings that ends by drawing the status panel.
#include "rules/check.h"

#include <array>
#include <utility>

#include "rules/board.h"
#include "rules/move_validation.h"
#include "rules/player_notices.h"

namespace {

// The pieces that attack one player's king: the other player's codes, the
// other king included, so that two kings never stand side by side.
struct AttackerSet {
    PieceCode pawn, knight, bishop, rook, queen, king;
};

AttackerSet attackersOf(const std::string& kingOwner)
{
    using namespace piece;
    if (kingOwner == player1)
        return {pawn2, knight2, bishop2, rook2, queen2, king2};
    return {pawn1, knight1, bishop1, rook1, queen1, king1};
}

// The first piece met along a line, at most 7 cells out (the border reads 0),
// attacks when it is one of the two codes. Every piece blocks, kings too.
bool lineAttacks(int row, int col, int dr, int dc, PieceCode a, PieceCode b)
{
    for (int distance = 1; distance <= 7; ++distance) {
        const PieceCode code = rules.board(row + dr * distance, col + dc * distance);
        if (isPiece(code))
            return code == a || code == b;
    }
    return false;
}

bool attacked(int row, int col, const std::string& kingOwner)
{
    const AttackerSet a = attackersOf(kingOwner);
    // Player 1's pawns move up the screen, so they attack player 2's king from
    // the row below it; player 2's pawns from the row above.
    const int pawnRow = kingOwner == player2 ? row + 1 : row - 1;
    if (rules.board(pawnRow, col - 1) == a.pawn || rules.board(pawnRow, col + 1) == a.pawn)
        return true;
    constexpr std::array<std::pair<int, int>, 8> knightSteps = {
        {{1, -2}, {1, 2}, {-1, -2}, {-1, 2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}}};
    for (const auto& [dr, dc] : knightSteps)
        if (rules.board(row + dr, col + dc) == a.knight)
            return true;
    constexpr std::array<std::pair<int, int>, 8> kingSteps = {
        {{1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}}};
    for (const auto& [dr, dc] : kingSteps)
        if (rules.board(row + dr, col + dc) == a.king)
            return true;
    constexpr std::array<std::pair<int, int>, 4> straight = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (const auto& [dr, dc] : straight)
        if (lineAttacks(row, col, dr, dc, a.rook, a.queen))
            return true;
    constexpr std::array<std::pair<int, int>, 4> diagonal = {{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}};
    for (const auto& [dr, dc] : diagonal)
        if (lineAttacks(row, col, dr, dc, a.bishop, a.queen))
            return true;
    return false;
}

// The whole move comes back: every cell it changed (a pawn taken in passing,
// a castling rook included), whose turn it is, the castling rights and the
// chance of taking in passing. The check on record is that of the position
// before the move, which the take-back leaves as it is; nothing is announced.
void takeBack()
{
    restoreSnapshot();
    noticePositionRestored();
    refusalReport();
}

// The king of `owner`, found in scan order (row by row from the top left),
// tested in the given mode.
void testKingOf(const std::string& owner, KingTestMode mode)
{
    const PieceCode king = owner == player1 ? piece::king1 : piece::king2;
    for (rules.kingRow = 0; rules.kingRow <= 7; ++rules.kingRow)
        for (rules.kingCol = 0; rules.kingCol <= 7; ++rules.kingCol)
            if (rules.board(rules.kingRow, rules.kingCol) == king) {
                testKing(rules.kingRow, rules.kingCol, owner, mode);
                return;
            }
}

}  // namespace

void testKing(int kingRow, int kingCol, std::string kingOwner, KingTestMode mode)
{
    const bool isAttacked = attacked(kingRow, kingCol, kingOwner);
    switch (mode) {
    case KingTestMode::Probe:
        if (isAttacked)
            rules.attackFound = 1;
        break;
    case KingTestMode::PlayerToMove:
        if (!isAttacked) {
            noticeCheckOver();
            rules.playerInCheck = "";
        } else if (rules.playerInCheck != rules.currentPlayer) {
            // Also when the other player's check is still on record (a check
            // answered by a check): the new one is shown and recorded, so the
            // game end names the right winner.
            noticeCheck();
            rules.playerInCheck = rules.currentPlayer;
        }
        break;
    case KingTestMode::LastMover:
        if (isAttacked)
            takeBack();
        break;
    }
}

void scanKings()
{
    // The last mover's king first: a move that left it attacked is taken back
    // before the king of the player to move is looked at, so a check is only
    // ever announced for a move that stands.
    testKingOf(otherPlayer(rules.currentPlayer), KingTestMode::LastMover);
    testKingOf(rules.currentPlayer, KingTestMode::PlayerToMove);
    noticeKingsScanned();
}
