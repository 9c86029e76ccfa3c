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

struct GameState {
    // Board model and setup file
    Board board;
    Grid8 shadeGrid{};  // 0 dark, 1 light
    Grid8 startGrid{};
    std::array<std::string, 14> pieceNameTable;

    std::string currentPlayer;  // "1" or "2"
    int toCol = 0, toRow = 0;  // square of the latest input event
    int fromCol = 0, fromRow = 0;  // square of the event before
    int drawCol = 0, drawRow = 0;  // the cell that drawing works on
    int savedToCol = 0, savedToRow = 0;
    PieceCode savedToCode = 0, savedFromCode = 0;
    std::string playerInCheck;
    PieceCode chosenPiece = 0;
    int pieceChosen = 0;
    std::string chosenName;
    std::string chosenOwner;
    int moveRefused = 0;
    std::array<int, 3> kingCastled{};  // entries 1 (code 10) and 2 (code 11)
    int king1Moves = 0, king2Moves = 0;
    int rook1Col0Moves = 0, rook1Col7Moves = 0;
    int rook2Col0Moves = 0, rook2Col7Moves = 0;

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
    int reannounceCheck = 0;
    int attackFound = 0;
    int kingRow = 0, kingCol = 0;
    std::string playAgainAnswer;
};

extern GameState state;

// The owner of a cell: 0 empty, 1 or 2 for a player's piece.
int ownerOf(PieceCode code);
