// Check detection: the chess core's answer on each king, the announcement and
// erasing of the check notice, the take-back of a move into check, and the
// scan of both kings that ends by drawing the status panel.
#include "rules/check.h"

#include "rules/move_validation.h"
#include "rules/player_notices.h"

namespace {

// The whole move comes back: every cell it changed (a pawn taken in passing,
// a castling rook included), whose turn it is, the castling rights and the
// chance of taking in passing. The check on record is that of the position
// before the move, which the take-back leaves as it is; nothing is announced.
void takeBack()
{
    restoreSnapshot();
    rules.lastRefusal = Refusal::kingInCheck;
    noticePositionRestored();
    refusalReport();
}

}  // namespace

void testKing(Player kingOwner, KingTestMode mode)
{
    const bool isAttacked = chess::inCheck(rules.position, colorOf(kingOwner));
    switch (mode) {
    case KingTestMode::PlayerToMove:
        if (!isAttacked) {
            noticeCheckOver();
            rules.playerInCheck.reset();
        } else if (rules.playerInCheck != Player(rules.currentPlayer)) {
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
    testKing(otherPlayer(rules.currentPlayer), KingTestMode::LastMover);
    testKing(rules.currentPlayer, KingTestMode::PlayerToMove);
    noticeKingsScanned();
}
