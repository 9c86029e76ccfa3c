// Test support: scratch data directories and headless runs.
#include "support.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_text.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace fs = std::filesystem;

// Gives tests a scratch copy of the game's data, scripted runs without a window, and ways to read
// the screen and build a board. A DataDirectory changes the current directory of the whole
// process, so it has to exist before runGame and outlive it. The game's state and screen are
// global and stay as the run left them, which is how tests inspect the result. Tests of single
// rules skip the run and call setUpEmptyBoard, then placePieces.
DataDirectory::DataDirectory() : previous(fs::current_path())
{
    // Static, so the engine is seeded once and later directories take the next numbers from it.
    static std::mt19937_64 random{std::random_device{}()};
    directory = fs::temp_directory_path() / ("chess-test-" + std::to_string(random()));
    fs::create_directories(directory);
    // Tests overwrite and remove these copies, never the originals. The source directory must be
    // flat, as copy_file does not copy directories.
    for (const auto& entry : fs::directory_iterator(CHESS_DATA_DIR))
        fs::copy_file(entry.path(), directory / entry.path().filename());
    // Comes after the copying, since a relative CHESS_DATA_DIR would otherwise be looked up inside
    // the new directory.
    fs::current_path(directory);
}

DataDirectory::~DataDirectory()
{
    // With an error code these calls report failure without throwing, which a destructor must not
    // do. The old directory is restored first, so that the process has left the one being removed.
    std::error_code error;
    fs::current_path(previous, error);
    fs::remove_all(directory, error);
}

void DataDirectory::write(const std::string& name, const std::string& content) const
{
    // Binary mode keeps "\r\n" as given. The temporary stream closes at the end of the statement,
    // so the game can read the file at once.
    std::ofstream(directory / name, std::ios::binary) << content;
}

void DataDirectory::writeBytes(const std::string& name,
                               const std::vector<std::uint8_t>& bytes) const
{
    std::ofstream out(directory / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void DataDirectory::remove(const std::string& name) const { fs::remove(directory / name); }

// Tells the three ways a run can end by its result: "endProgram" for a normal return, "waiting"
// when the host stops it, as with an empty script, or the message of a fatal error. Other
// exceptions pass through to the test.
std::string runGame(const std::string& script)
{
    headlessReset();
    headlessLoadScript(parseInputScript(script));
    try {
        runProgram();
        return "endProgram";
    } catch (const HostStop&) {
        return "waiting";
    } catch (const FatalError& fatal) {
        return fatal.message;
    }
}

// The header holds the width times 8 and the height, low bytes first, then a byte follows for each
// pixel. 20 by 20 gives A0 00 14 00 and 404 bytes in all, with pixel x of the top row at index 4 +
// x.
std::vector<std::uint8_t> storedPicture(int width, int height, std::uint8_t colour)
{
    std::vector<std::uint8_t> picture(4 + static_cast<std::size_t>(width) * height, colour);
    picture[0] = static_cast<std::uint8_t>(width * 8 & 0xFF);
    picture[1] = static_cast<std::uint8_t>(width * 8 >> 8);
    picture[2] = static_cast<std::uint8_t>(height & 0xFF);
    picture[3] = static_cast<std::uint8_t>(height >> 8);
    return picture;
}

std::vector<std::uint8_t> pictureFile(const std::vector<std::uint8_t>& stored)
{
    // The bytes not set below stay 0. The length has two bytes, so a stored picture may have up to
    // 65,535; 404 is written as 94 01.
    std::vector<std::uint8_t> file(7 + stored.size());
    file[0] = 0xFD;
    file[2] = 0xA0;  // segment A000, offset 0
    file[5] = static_cast<std::uint8_t>(stored.size() & 0xFF);
    file[6] = static_cast<std::uint8_t>(stored.size() >> 8);
    std::copy(stored.begin(), stored.end(), file.begin() + 7);
    return file;
}

std::string pictureDescription(int elements)
{
    return "0\r\n0\r\n" + std::to_string(elements) + "\r\n0\r\n1\r\n";
}

int pixelAt(int x, int y) { return screen.pixels[y * 320 + x]; }

std::string textCells(int row, int column, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += textCellCharacter(row, column + i);
    return text;
}

// Returns the first pixel that is not 0, row by row, so a blank cell gives 0.
int textCellColour(int row, int column)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (const int p = pixelAt(8 * (column - 1) + x, 8 * (row - 1) + y); p != 0)
                return p;
    return 0;
}

std::string fatalMessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const FatalError& fatal) {
        return fatal.message;
    }
    // An action that does not fail gives an empty text, so a test expecting a message fails.
    return "";
}

void setUpEmptyBoard()
{
    headlessReset();
    // The state is cleared before the fields below are set, which leaves the board cells at 0.
    state = {};
    setGraphicsMode();
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            state.shadeGrid[row][col] = (row + col) % 2 == 0 ? 1 : 0;
    state.squareSize = 20;
    state.boardLeft = 131;
    state.boardTop = 20;
    state.currentPlayer = Player::one;
    state.messageText = std::string(25, ' ');
}

// Set state.currentPlayer first, because the position is built for that player. The codes are read
// back from the board, so pieces from earlier calls are included.
void placePieces(const std::vector<Piece>& pieces)
{
    for (const Piece& p : pieces)
        putCode(p.row, p.col, p.code);
    // The castling rights of the kings and rooks at home, as a new game gives them.
    Grid8 codes{};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            codes[row][col] = state.board(row, col);
    state.position = positionOfGrid(codes, state.currentPlayer);
}

std::optional<Player> playerNamed(const std::string& digit)
{
    if (digit == "1")
        return Player::one;
    if (digit == "2")
        return Player::two;
    return std::nullopt;
}

std::string inCheckText() { return state.playerInCheck ? textOf(*state.playerInCheck) : ""; }
