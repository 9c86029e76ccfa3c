// Test support: a scratch copy of the data directory to run the game in, and
// running the game headless on a script.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rules/board.h"
#include "shared/palettes.h"

// A fresh copy of the game's data files in a temporary directory, made the
// current directory for the test's lifetime.
class DataDirectory {
public:
    DataDirectory();
    ~DataDirectory();
    DataDirectory(const DataDirectory&) = delete;
    DataDirectory& operator=(const DataDirectory&) = delete;

    void write(const std::string& name, const std::string& content) const;
    void writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void remove(const std::string& name) const;
    const std::filesystem::path& path() const { return directory; }

private:
    std::filesystem::path directory;
    std::filesystem::path previous;
};

// How a run of the program ended: "waiting" (the script is used up and the
// program waits for input), "endProgram", or the fatal message.
std::string runGame(const std::string& script);

// A stored picture of w x h pixels, every pixel the given colour.
std::vector<std::uint8_t> storedPicture(int width, int height, std::uint8_t colour);
// A picture file (header and stored picture) and its description.
std::vector<std::uint8_t> pictureFile(const std::vector<std::uint8_t>& stored);
std::string pictureDescription(int elements);

// A board square.
struct Square {
    int row, col;
};

// A piece on a square, for setting up positions.
struct Piece {
    int row, col;
    int code;
};

// A fresh headless machine with the graphics screen set and an empty board
// in play (light where row + column is even, at x 131, y 20), player 1 to
// move and a blank message line.
void setUpEmptyBoard();
// The pieces put on the board (0 or 1 empties a square), and the castling
// rights of every king and rook at home.
void placePieces(const std::vector<Piece>& pieces);

// The screen pixel at (x, y).
int pixelAt(int x, int y);
// The characters of `count` text cells from (row, column), read from the pixels.
std::string textCells(int row, int column, int count);
// The colour of the glyph in a text cell (0 for a blank cell).
int textCellColour(int row, int column);

// The message of the fatal error the action ends with, "" when it ends well.
std::string fatalMessageOf(const std::function<void()>& action);

// The player a digit names ("1" or "2"), none for "".
std::optional<Player> playerNamed(const std::string& digit);
// The player in check on record as its digit, "" for none.
std::string inCheckText();
