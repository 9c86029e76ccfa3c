// The core's attack tables, made at compile time: the steps of the knight,
// the king and the pawns, the rays of the line pieces, and the squares
// between and through two squares.
#pragma once

#include <bit>

#include "chess/chess.h"

namespace chess::attacks {

constexpr Bitboard bit(Square s) { return Bitboard{1} << s; }
constexpr bool onBoard(int row, int col) { return row >= 0 && row < 8 && col >= 0 && col < 8; }

// Directions as (rows, columns): the four straight ones first, then the
// diagonals, each next to its opposite (d ^ 1).
struct Step {
    int dr, dc;
};
inline constexpr std::array<Step, 8> directions = {
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}}};
// A direction that runs to higher square numbers finds its first blocker in
// the lowest set bit, the others in the highest.
constexpr bool increasing(int d) { return directions[d].dr * 8 + directions[d].dc > 0; }

using Table = std::array<Bitboard, 64>;

constexpr Table stepTable(std::initializer_list<Step> steps)
{
    Table table{};
    for (Square s = 0; s < 64; ++s)
        for (const Step& step : steps)
            if (onBoard(rowOf(s) + step.dr, colOf(s) + step.dc))
                table[s] |= bit(squareAt(rowOf(s) + step.dr, colOf(s) + step.dc));
    return table;
}

inline constexpr Table knight =
    stepTable({{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}});
inline constexpr Table king =
    stepTable({{1, 1}, {1, 0}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}});
// The squares a pawn of each colour attacks: White's up the board (row - 1).
inline constexpr std::array<Table, 2> pawn = {stepTable({{-1, -1}, {-1, 1}}),
                                              stepTable({{1, -1}, {1, 1}})};

constexpr std::array<Table, 8> makeRays()
{
    std::array<Table, 8> rays{};
    for (int d = 0; d < 8; ++d)
        for (Square s = 0; s < 64; ++s)
            for (int r = rowOf(s) + directions[d].dr, c = colOf(s) + directions[d].dc;
                 onBoard(r, c); r += directions[d].dr, c += directions[d].dc)
                rays[d][s] |= bit(squareAt(r, c));
    return rays;
}
inline constexpr std::array<Table, 8> rays = makeRays();

// The ray of direction d from s up to and including its first blocker.
constexpr Bitboard ray(int d, Square s, Bitboard occupied)
{
    const Bitboard full = rays[d][s];
    const Bitboard blockers = full & occupied;
    if (!blockers)
        return full;
    const Square first =
        increasing(d) ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return full ^ rays[d][first];
}

constexpr Bitboard rook(Square s, Bitboard occupied)
{
    return ray(0, s, occupied) | ray(1, s, occupied) | ray(2, s, occupied) | ray(3, s, occupied);
}
constexpr Bitboard bishop(Square s, Bitboard occupied)
{
    return ray(4, s, occupied) | ray(5, s, occupied) | ray(6, s, occupied) | ray(7, s, occupied);
}

using Pairs = std::array<Table, 64>;

// between[a][b]: the squares strictly between two squares on one line;
// line[a][b]: the whole line through both, ends included; both empty when
// the squares share no line.
constexpr std::array<Pairs, 2> makeLines()
{
    std::array<Pairs, 2> tables{};
    for (int d = 0; d < 8; ++d)
        for (Square a = 0; a < 64; ++a) {
            const int back = d ^ 1;  // the opposite direction
            Bitboard path = 0;
            for (int r = rowOf(a) + directions[d].dr, c = colOf(a) + directions[d].dc;
                 onBoard(r, c); r += directions[d].dr, c += directions[d].dc) {
                const Square b = squareAt(r, c);
                tables[0][a][b] = path;
                tables[1][a][b] = rays[d][a] | rays[back][a] | bit(a);
                path |= bit(b);
            }
        }
    return tables;
}
inline constexpr std::array<Pairs, 2> lines = makeLines();
inline constexpr const Pairs& between = lines[0];
inline constexpr const Pairs& line = lines[1];

}  // namespace chess::attacks
