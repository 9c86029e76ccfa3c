// The one check of the game state's soundness.
#include "rules/invariants.h"

#include "rules/board.h"

namespace {

// Looks over the rules' state without changing it and returns a text for the first fault met, or
// an empty string. The chess core's check of the position comes first; one pass over the 64
// squares then tallies the pieces now and at the start, and the limits on kings, pieces and queens
// are tested on those tallies. The squares of the move and of the choice come last.
std::string at(int row, int col)
{
    return " at (" + std::to_string(row) + ", " + std::to_string(col) + ")";
}

bool onBoard(int row, int col) { return row >= 0 && row <= 7 && col >= 0 && col <= 7; }

// Pieces of each code.
using Counts = std::array<int, 14>;

}  // namespace

std::string invariantFault()
{
    if (const std::string fault = chess::positionFault(rules.position); !fault.empty())
        return "the position: " + fault;
    Counts now{}, start{};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const chess::Piece piece = rules.position.at(squareOf(row, col));
            if (piece.type != chess::PieceType::none)
                ++now[static_cast<std::size_t>(codeOf(piece))];
            // A start value outside 0..13 is left uncounted, as it would index outside the 14
            // slots.
            const PieceCode first = rules.startGrid[row][col];
            if (first >= piece::darkSquare && first <= piece::last)
                ++start[static_cast<std::size_t>(first)];
        }
    for (PieceCode king : {piece::king2, piece::king1})
        if (now[king] != 1)
            return std::to_string(now[king]) + " kings of code " + std::to_string(king);
    // No more pawns, knights, bishops or rooks than at the start; queens only
    // as many more as pawns have gone.
    using namespace piece;
    for (PieceCode code : {pawn2, pawn1, knight2, knight1, bishop2, bishop1, rook2, rook1})
        if (now[code] > start[code])
            return std::to_string(now[code]) + " pieces of code " + std::to_string(code) + ", " +
                   std::to_string(start[code]) + " at the start";
    // A promotion trades a pawn for a queen, so their sum may fall but not grow: from 8 pawns and
    // 1 queen, 7 and 2 pass, 8 and 2 do not.
    for (const auto& [pawn, queen] : {std::pair{pawn2, queen2}, std::pair{pawn1, queen1}})
        if (now[pawn] + now[queen] > start[pawn] + start[queen])
            return std::to_string(now[queen]) + " queens of code " + std::to_string(queen) +
                   " beside " + std::to_string(now[pawn]) + " pawns";
    if (!onBoard(rules.fromRow, rules.fromCol) || !onBoard(rules.toRow, rules.toCol))
        return "a move square off the board: from" + at(rules.fromRow, rules.fromCol) + ", to" +
               at(rules.toRow, rules.toCol);
    // Without a choice the chosen square is not tested.
    if (rules.pieceChosen && !onBoard(rules.chosenRow, rules.chosenCol))
        return "the chosen square off the board" + at(rules.chosenRow, rules.chosenCol);
    return "";
}
