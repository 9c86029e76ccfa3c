// The one check of the game state's soundness.
#include "rules/invariants.h"

#include <array>

#include "rules/board.h"

namespace {

std::string at(int row, int col) { return " at (" + std::to_string(row) + ", " + std::to_string(col) + ")"; }

bool onBoard(int row, int col) { return row >= 0 && row <= 7 && col >= 0 && col <= 7; }

// Pieces of each code, codes 2..13.
using Counts = std::array<int, 14>;

}  // namespace

std::string invariantFault()
{
    Counts now{}, start{};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const PieceCode code = rules.board(row, col);
            if (code < 0 || code > 13)
                return "code " + std::to_string(code) + at(row, col);
            if (code < 2 && code != rules.shadeGrid[row][col])
                return "empty cell " + std::to_string(code) + " on a square of shade " +
                       std::to_string(rules.shadeGrid[row][col]) + at(row, col);
            ++now[code];
            const PieceCode first = rules.startGrid[row][col];
            if (first >= 0 && first <= 13)
                ++start[first];
        }
    for (PieceCode king : {10, 11})
        if (now[king] != 1)
            return std::to_string(now[king]) + " kings of code " + std::to_string(king);
    for (int player = 0; player < 2; ++player) {
        // Kinds 1 pawn, 2 knight, 3 bishop, 4 rook, 6 queen; player 0 is player 2.
        const auto code = [&](int kind) { return kind * 2 + player; };
        for (int kind = 1; kind <= 4; ++kind)
            if (now[code(kind)] > start[code(kind)])
                return std::to_string(now[code(kind)]) + " pieces of code " +
                       std::to_string(code(kind)) + ", " + std::to_string(start[code(kind)]) +
                       " at the start";
        const int pawnsAndQueens = now[code(1)] + now[code(6)];
        if (pawnsAndQueens > start[code(1)] + start[code(6)])
            return std::to_string(now[code(6)]) + " queens of code " + std::to_string(code(6)) +
                   " beside " + std::to_string(now[code(1)]) + " pawns";
    }
    if (rules.currentPlayer != "1" && rules.currentPlayer != "2")
        return "player to move \"" + rules.currentPlayer + "\"";
    if (!onBoard(rules.fromRow, rules.fromCol) || !onBoard(rules.toRow, rules.toCol))
        return "a move square off the board: from" + at(rules.fromRow, rules.fromCol) + ", to" +
               at(rules.toRow, rules.toCol);
    return "";
}
