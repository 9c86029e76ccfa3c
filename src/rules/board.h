// The board as the game shows it, and the rules' share of the game state: the
// position (kept by the chess core's value, its one home), the squares of the
// move under judgement, the choice and the check on record. The game keeps
// this state in its one aggregate (game/game_state.h), reset by a restart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "chess/chess.h"
#include "platform/program.h"

// The value of a board cell as the screen shows it: 0 and 1 the empty dark
// and light square, 2..13 the pieces, odd codes player 1's and even codes
// player 2's. These values are also those of the setup file.
using PieceCode = int;

namespace piece {
constexpr PieceCode darkSquare = 0, lightSquare = 1;
constexpr PieceCode pawn2 = 2, pawn1 = 3;
constexpr PieceCode knight2 = 4, knight1 = 5;
constexpr PieceCode bishop2 = 6, bishop1 = 7;
constexpr PieceCode rook2 = 8, rook1 = 9;
constexpr PieceCode king2 = 10, king1 = 11;
constexpr PieceCode queen2 = 12, queen1 = 13;
constexpr PieceCode first = pawn2, last = queen1;
}  // namespace piece

inline bool isPiece(PieceCode code) { return code >= piece::first; }
inline bool isEmpty(PieceCode code) { return code < piece::first; }
// The owner of a cell: 0 empty, 1 or 2 for a player's piece.
int ownerOf(PieceCode code);

// The players: 1 (grey, at the bottom, moving first: White) and 2 (red, at
// the top: Black).
enum class Player : std::uint8_t { one, two };
inline const std::string player1 = "1", player2 = "2";
constexpr Player otherPlayer(Player p) { return p == Player::one ? Player::two : Player::one; }
inline const std::string& textOf(Player p) { return p == Player::one ? player1 : player2; }
constexpr chess::Color colorOf(Player p)
{
    return p == Player::one ? chess::Color::white : chess::Color::black;
}
constexpr Player playerOf(chess::Color c)
{
    return c == chess::Color::white ? Player::one : Player::two;
}

// The code of a piece and the piece of a code (nothing for an empty cell or
// a code outside 0..13).
PieceCode codeOf(chess::Piece piece);
std::optional<chess::Piece> pieceOf(PieceCode code);

// 23 x 23 cells of codes, rows and columns -7..15, as the screen shows a
// board: the play area 0..7 x 0..7, the border around it 0. A board kept
// as a value, to set up or compare with (the game's own board is read from
// its position: RulesState::board).
class Board {
public:
    static constexpr int first = -7, last = 15, side = last - first + 1;
    PieceCode& operator()(int row, int column) { return cells[index(row, column)]; }
    PieceCode operator()(int row, int column) const { return cells[index(row, column)]; }

private:
    static std::size_t index(int row, int column);
    std::array<PieceCode, side * side> cells{};
};

using Grid8 = std::array<std::array<int, 8>, 8>;

// The player to move as the panel names it ("1" or "2"): a view of the side
// to move of the position it belongs to, so that the two never differ.
class PlayerToMove {
public:
    explicit PlayerToMove(chess::Position& position) : position(&position) {}
    PlayerToMove(const PlayerToMove&) = delete;
    // A whole state assigned (a restart) leaves each view on its own position.
    PlayerToMove& operator=(const PlayerToMove&) { return *this; }
    PlayerToMove& operator=(Player player);
    operator Player() const { return playerOf(position->sideToMove); }
    const std::string& text() const { return textOf(*this); }
    friend bool operator==(const PlayerToMove& a, Player b) { return Player(a) == b; }
    friend bool operator==(const PlayerToMove& a, const std::string& b) { return a.text() == b; }
    friend std::ostream& operator<<(std::ostream& out, const PlayerToMove& p)
    {
        return out << p.text();
    }

private:
    chess::Position* position;
};

struct RulesState {
    // The position: pieces, side to move, castling rights, the square that
    // may be taken in passing, the kings. The cells the screen shows and the
    // player to move are read from it.
    chess::Position position;
    chess::Position beforeMove;  // the position before the latest judged move
    PlayerToMove currentPlayer{position};

    Grid8 shadeGrid{};  // each square's shade: 0 dark, 1 light; from the setup file
    Grid8 startGrid{};  // the start position, from the setup file
    std::array<std::string, 14> pieceNameTable;  // the setup file's first 12 items, slots 2..13

    int toCol = 0, toRow = 0;      // square of the latest input event on the board; the target
    int fromCol = 0, fromRow = 0;  // square of the event before; for a place, the chosen square

    // The choice: whether a choose was accepted and what it took.
    bool pieceChosen = false;           // after an accepted choose, until a refusal or a new game
    PieceCode chosenPiece = 0;          // the code on the chosen square (a queen after a promotion)
    int chosenRow = 0, chosenCol = 0;   // the square of the latest accepted choose
    std::string chosenName;             // its picture's name without the player digit, 8 characters
    std::optional<Player> chosenOwner;  // the player of the chosen piece; none for an empty square

    // The player whose king was last announced in check, if any.
    std::optional<Player> playerInCheck;
    // Why the latest click was refused; none after one that was not.
    Refusal lastRefusal = Refusal::none;

    // The code of a cell as the screen shows it: the piece's code, or the
    // square's shade when it is empty; the border reads 0.
    PieceCode board(int row, int col) const;
};

// The rules' state, inside the game's aggregate.
extern RulesState& rules;

// The core's square of a board cell.
constexpr chess::Square squareOf(int row, int col) { return chess::squareAt(row, col); }
// Puts the piece of a code on a cell, or empties it for 0 and 1; a code
// outside 0..13 is a fatal error.
void putCode(int row, int col, PieceCode code);
// The position of a grid of codes with `toMove` to move: the castling rights
// of every king on its home square with its rook in that corner, no square
// to take in passing.
chess::Position positionOfGrid(const Grid8& codes, Player toMove);
// True while a piece of the player to move is chosen and not yet used up.
bool ownPieceChosen();
// The snapshot of a move's position: taken before the move is judged,
// restored when the move is taken back.
void takeSnapshot();
void restoreSnapshot();
// Everything the rules keep for one game, as a new game has it: the start
// position with player 1 to move, no choice, no check on record.
void resetRules();
