// The board and all shared game state: one set of variables that live as long
// as the program, cleared together by a restart (state = {}).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The value of a board cell: 0 and 1 the empty dark and light square, 2..13
// the pieces, odd codes player 1's and even codes player 2's.
using PieceCode = int;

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

// A picture kept from its files: the sizes of its description and its data.
struct LoadedPicture {
    std::array<double, 5> description{};
    std::vector<std::uint8_t> buffer;
};

// What a move changes: the position with whose turn it is, the castling
// rights and the chance of taking in passing. A copy is taken before a move is
// judged, so that a move that leaves the mover's king attacked is taken back whole.
struct Position {
    Board board;
    std::string currentPlayer;  // "1" or "2"
    PieceCode chosenPiece = 0;  // the code on the chosen square (a queen after a promotion)
    std::array<int, 3> kingCastled{};  // entries 1 (code 10) and 2 (code 11)
    int king1Moves = 0, king2Moves = 0;
    // Completed moves from or onto a player's rook corner (row 7 for player 1,
    // row 0 for player 2): once one is counted, that side can no longer castle.
    int corner1Col0Moves = 0, corner1Col7Moves = 0;
    int corner2Col0Moves = 0, corner2Col7Moves = 0;
    // The square an opponent's pawn passed over with a double step in the move
    // just before, while passedSquareSet is 1: the only target for taking in passing.
    int passedSquareSet = 0, passedSquareRow = 0, passedSquareCol = 0;
};

struct GameState : Position {
    // Board model and setup file
    Grid8 shadeGrid{};  // 0 dark, 1 light
    Grid8 startGrid{};
    std::array<std::string, 14> pieceNameTable;

    int toCol = 0, toRow = 0;  // square of the latest input event; the target of a place
    int fromCol = 0, fromRow = 0;  // square of the event before; for a place, the chosen square
    int drawCol = 0, drawRow = 0;  // the cell that drawing works on
    int savedToCol = 0, savedToRow = 0;
    PieceCode savedToCode = 0, savedFromCode = 0;
    Position beforeMove;  // the position before the latest judged move
    std::string playerInCheck;
    int pieceChosen = 0;  // 1 after an accepted choose, 0 after a refusal
    int chosenRow = 0, chosenCol = 0;  // the square of the latest accepted choose
    std::string chosenName;
    std::string chosenOwner;
    int moveRefused = 0;

    // The input event
    std::string commandText;
    std::int16_t buttonCode = 0;
    std::int16_t pointerX = 0, pointerY = 0;

    // The message line
    std::string messageText;
    std::string messageTime;
    int messageAge = 0;

    // Board place and the slide of a new game
    int squareSize = 0;
    int boardLeft = 0, boardTop = 0;
    int panelWidth = 0;
    int slideStopX = 0;
    std::vector<std::uint8_t> slideBuffer;

    // Square pictures
    std::string pictureName;
    std::array<double, 5> pictureSpec{};
    std::vector<std::uint8_t> pictureBuffer;
    std::map<std::string, LoadedPicture> loadedPictures;

    // Mouse routines
    std::string mouseCallRoutine;
    std::array<std::uint8_t, 53> interruptCallRoutine{};
    std::size_t dataReadPosition = 0;

    // Check detection and game end
    int attackFound = 0;
    int kingRow = 0, kingCol = 0;
    std::string playAgainAnswer;
};

extern GameState state;

// The owner of a cell: 0 empty, 1 or 2 for a player's piece.
int ownerOf(PieceCode code);
// True while a piece of the player to move is chosen and not yet used up.
bool ownPieceChosen();
// The snapshot of a move's position: taken before the move is judged,
// restored when the move is taken back.
void takeSnapshot();
void restoreSnapshot();
