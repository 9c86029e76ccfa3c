// The chess core: positions and moves as plain values, and the questions a
// game asks of them (the legal moves, whether one move is legal, the position
// after a move, whether a square is attacked, whether a side is in check). It
// keeps no state of its own, and it draws, sounds and reads nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chess {

// Squares 0..63 row by row from the top left as the board is shown: row 0 is
// rank 8 (Black's home row), column 0 the a-file. a8 = 0, h8 = 7, a1 = 56.
using Square = int;
constexpr Square squareAt(int row, int col) { return row * 8 + col; }
constexpr int rowOf(Square s) { return s / 8; }
constexpr int colOf(Square s) { return s % 8; }
constexpr Square noSquare = -1;

// One bit a square, bit s for square s.
using Bitboard = std::uint64_t;

// White moves first and starts on rows 6 and 7, moving up the board.
enum class Color : std::uint8_t { white, black };
constexpr Color opposite(Color c) { return c == Color::white ? Color::black : Color::white; }

enum class PieceType : std::uint8_t { none, pawn, knight, bishop, rook, queen, king };

struct Piece {
    PieceType type = PieceType::none;
    Color color = Color::white;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The castling rights still open, one bit each.
namespace castling {
constexpr std::uint8_t whiteShort = 1, whiteLong = 2, blackShort = 4, blackLong = 8;
constexpr std::uint8_t all = 15;
}  // namespace castling

// From a square to a square; for a pawn reaching the last row the piece it
// becomes (knight, bishop, rook or queen), otherwise none.
struct Move {
    Square from = 0, to = 0;
    PieceType promotion = PieceType::none;
    friend bool operator==(const Move&, const Move&) = default;
};

// A position: the pieces, the side to move, the castling rights, the square
// that may be taken in passing (the one a pawn passed over with its double
// step in the move just before) and where the kings stand.
struct Position {
    std::array<Piece, 64> squares{};
    std::array<Bitboard, 2> byColor{};  // indexed by Color
    std::array<Bitboard, 7> byType{};   // indexed by PieceType; [none] unused
    Color sideToMove = Color::white;
    std::uint8_t castlingRights = 0;
    Square passedSquare = noSquare;
    std::array<Square, 2> kings{noSquare, noSquare};  // indexed by Color

    Piece at(Square s) const { return squares[static_cast<std::size_t>(s)]; }
    // Puts a piece on a square, or empties it (PieceType::none); the king's
    // square follows a king put down. Rights and the passed square stay.
    void put(Square s, Piece piece);
    friend bool operator==(const Position&, const Position&) = default;
};

// The start position of chess.
Position startPosition();
// A position from FEN (the first four fields are read; the move counters, if
// given, are ignored); nothing when the text is not FEN.
std::optional<Position> positionFromFen(std::string_view fen);
// The position as FEN, with its move counters: the moves since the last
// capture or pawn move (each player's counted) and the number of the move
// that comes, from 1.
std::string fenOf(const Position& position, int halfmoveClock = 0, int fullmoveNumber = 1);
// A move in UCI notation ("e2e4", "e7e8q"), and back; nothing when malformed.
std::string uciOf(Move move);
std::optional<Move> moveFromUci(std::string_view uci);

// The moves a position can hold: 218 is the most any position has.
class MoveList {
public:
    void push(Move move) { moves[count++] = move; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Move* begin() const { return moves.data(); }
    const Move* end() const { return moves.data() + count; }
    const Move& operator[](std::size_t i) const { return moves[i]; }

private:
    std::array<Move, 256> moves;
    std::size_t count = 0;
};

// Every legal move of the side to move, promotions once for each of the four pieces.
MoveList legalMoves(const Position& position);
// How a move of the side to move stands in a position: legal; against the
// rules of the piece on its source (no such piece of the side to move, a
// square it cannot reach, a blocked line, a castling whose rights are gone or
// whose squares are occupied or attacked, a promotion without its piece or a
// piece without promotion); or a move of the piece that leaves the mover's
// own king attacked.
enum class Verdict { legal, againstThePieceRule, leavesKingAttacked };
Verdict judgeMove(const Position& position, Move move);
// The position after a move that obeys the piece's rule (judged legal, or
// leavesKingAttacked): the captured piece gone, the rook of a castling and the
// pawn taken in passing moved or taken, the rights and the passed square
// updated, the other side to move.
Position play(const Position& position, Move move);
// Whether a piece of `by` attacks the square, as the board stands.
bool attacked(const Position& position, Square square, Color by);
// Whether the king of `side` is attacked.
bool inCheck(const Position& position, Color side);
// "" when the position's parts agree (the pieces on the squares and the
// bitboards, the kings where they stand, the rights with king and rook at
// home, the passed square empty on the row behind a pawn that just made its
// double step); otherwise what disagrees.
std::string positionFault(const Position& position);
// The number of move sequences of `depth` moves from the position.
std::uint64_t perft(const Position& position, int depth);

}  // namespace chess
