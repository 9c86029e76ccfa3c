// Move validation: the choice and owner tests that every move passes first,
// the snapshot, the chess core's verdict on the move, the promotion to a
// queen, and the refusal report.
#include "rules/move_validation.h"

#include "rules/board.h"
#include "rules/piece_rules.h"
#include "rules/player_notices.h"

namespace {

bool promotes(const chess::Move& move)
{
    const chess::Piece mover = rules.position.at(move.from);
    const int lastRow = mover.color == chess::Color::white ? 0 : 7;
    return mover.type == chess::PieceType::pawn && chess::rowOf(move.to) == lastRow;
}

}  // namespace

chess::Move moveOfPlace()
{
    chess::Move move{squareOf(rules.fromRow, rules.fromCol), squareOf(rules.toRow, rules.toCol)};
    if (promotes(move))
        move.promotion = chess::PieceType::queen;
    return move;
}

void refuseMove()
{
    rules.toCol = rules.fromCol;
    rules.toRow = rules.fromRow;
}

void validateMove()
{
    // The move is always the chosen piece's, from the square where it was
    // chosen. Without a piece of the player to move chosen, no rule runs.
    if (!ownPieceChosen()) {
        rules.lastRefusal = Refusal::nothingChosen;
        refuseMove();
        refusalReport();
        return;
    }
    rules.fromRow = rules.chosenRow;
    rules.fromCol = rules.chosenCol;

    // A target of the mover's own side, the source itself included.
    if (ownerOf(rules.board(rules.toRow, rules.toCol)) ==
        ownerOf(rules.board(rules.fromRow, rules.fromCol))) {
        rules.lastRefusal = Refusal::ownPieceThere;
        refuseMove();
        refusalReport();
        return;
    }
    takeSnapshot();

    // The rule of the piece on the source.
    const chess::Move move = moveOfPlace();
    switch (rules.position.at(move.from).type) {
    case chess::PieceType::pawn:
        pawnRule(move);
        break;
    case chess::PieceType::king:
        kingRule(move);
        break;
    default:
        pieceRule(move);
        break;
    }
    if (moveRefused()) {
        rules.lastRefusal = Refusal::againstTheRule;
        refusalReport();
    }
}

bool moveRefused() { return rules.toRow == rules.fromRow && rules.toCol == rules.fromCol; }

void refusalReport()
{
    noticeRefusal();
    rules.pieceChosen = false;
    rules.chosenName = std::string(8, ' ');
}
