// The rules of the pieces: the chess core judges the move, the rule refuses
// what the piece may not do. A move that leaves the mover's own king attacked
// obeys its piece's rule: it is placed, and the king scan takes it back.
#include "rules/piece_rules.h"

#include "rules/board.h"
#include "rules/move_validation.h"

namespace {

bool obeysItsRule(const chess::Move& move)
{
    return chess::judgeMove(rules.position, move) != chess::Verdict::againstThePieceRule;
}

}  // namespace

void pawnRule(const chess::Move& move)
{
    if (!obeysItsRule(move)) {
        refuseMove();
        return;
    }
    if (move.promotion != chess::PieceType::none)
        rules.chosenPiece = codeOf({move.promotion, rules.position.sideToMove});
}

void pieceRule(const chess::Move& move)
{
    if (!obeysItsRule(move))
        refuseMove();
}

void kingRule(const chess::Move& move)
{
    // A castling is the king's move of two columns; the core moves the rook
    // with it when the move is placed, and then the castling is gone for good.
    if (!obeysItsRule(move))
        refuseMove();
}
