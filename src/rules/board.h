// The board and the rules' share of the game state: the position, the move
// under judgement and the check on record. The game keeps this state in its
// one aggregate (game/game_state.h), reset as a whole by a restart.
#pragma once

#include <array>
#include <string>

// The value of a board cell: 0 and 1 the empty dark and light square, 2..13
// the pieces, odd codes player 1's and even codes player 2's. These values
// are also those of the setup file.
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

// The players, as the game keeps them: the text "1" (grey, at the bottom,
// moving first) or "2" (red, at the top).
inline const std::string player1 = "1", player2 = "2";
inline std::string otherPlayer(const std::string& player)
{
    return player == player1 ? player2 : player1;
}

inline bool isPiece(PieceCode code) { return code >= piece::first; }
inline bool isEmpty(PieceCode code) { return code < piece::first; }

// 23 x 23 cells, rows and columns -7..15. The play area is 0..7 x 0..7; the
// border around it reads 0, so a scan that runs up to 7 cells off the board
// finds empty squares there.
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

// What a move changes: the position with whose turn it is, the castling
// rights and the chance of taking in passing. A copy is taken before a move is
// judged, so that a move that leaves the mover's king attacked is taken back whole.
struct Position {
    Board board;
    std::string currentPlayer;         // "1" or "2"
    PieceCode chosenPiece = 0;         // the code on the chosen square (a queen after a promotion)
    std::array<int, 3> kingCastled{};  // entries 1 (code 10) and 2 (code 11): 1 once castled
    int king1Moves = 0, king2Moves = 0;  // completed moves of each player's king
    // Completed moves from or onto a player's rook corner (row 7 for player 1,
    // row 0 for player 2): once one is counted, that side can no longer castle.
    int corner1Col0Moves = 0, corner1Col7Moves = 0;
    int corner2Col0Moves = 0, corner2Col7Moves = 0;
    // The square an opponent's pawn passed over with a double step in the move
    // just before, while passedSquareSet is 1: the only target for taking in passing.
    int passedSquareSet = 0, passedSquareRow = 0, passedSquareCol = 0;
};

struct RulesState : Position {
    Grid8 shadeGrid{};  // each square's shade: 0 dark, 1 light; from the setup file
    Grid8 startGrid{};  // the start position, from the setup file
    std::array<std::string, 14> pieceNameTable;  // the setup file's first 12 items, slots 2..13

    int toCol = 0, toRow = 0;      // square of the latest input event; the target of a place
    int fromCol = 0, fromRow = 0;  // square of the event before; for a place, the chosen square
    int savedToCol = 0, savedToRow = 0;  // the target as clicked, before a rule moved it back
    PieceCode savedToCode = 0, savedFromCode = 0;  // target and source cells before the move
    Position beforeMove;                           // the position before the latest judged move
    int moveRefused = 0;  // 1 while a rule refuses the move under judgement

    // The choice: whether a choose was accepted and what it took. pieceChosen
    // is the flag, chosenPiece (in Position) the code that was taken.
    int pieceChosen = 0;               // 1 after an accepted choose, 0 after a refusal
    int chosenRow = 0, chosenCol = 0;  // the square of the latest accepted choose
    std::string chosenName;            // its picture's name without the player digit, 8 characters
    std::string chosenOwner;  // the player digit of its picture's name ("q" for an empty square)

    // Check
    std::string playerInCheck;     // "" or the player whose king is in check
    int attackFound = 0;           // 1 once a probe found an attacked square
    int kingRow = 0, kingCol = 0;  // the square the king test looks at
};

// The rules' state, inside the game's aggregate.
extern RulesState& rules;

// The owner of a cell: 0 empty, 1 or 2 for a player's piece.
int ownerOf(PieceCode code);
// True while a piece of the player to move is chosen and not yet used up.
bool ownPieceChosen();
// The snapshot of a move's position: taken before the move is judged,
// restored when the move is taken back.
void takeSnapshot();
void restoreSnapshot();
