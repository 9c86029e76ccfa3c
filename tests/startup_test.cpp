// Start-up and new games: the setup file, the slide of the board, the
// palette, restarts and the jumps into new games.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <sstream>

#include "display/palette.h"
#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"
#include "replay.h"
#include "rules/board.h"
#include "support.h"

namespace {

// A setup file: names, shades light where row + column is even, and pairs of
// board and start values.
std::string setupFile(const std::function<std::string(int row, int col)>& pair, int items = 204)
{
    std::vector<std::string> all;
    for (int i = 0; i < 12; ++i)
        all.push_back("\"name " + std::to_string(i) + "\"");
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            all.push_back((row + col) % 2 == 0 ? "1" : "0");
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            std::istringstream two(pair(row, col));
            std::string a, b;
            std::getline(two, a, ',');
            std::getline(two, b);
            all.push_back(a);
            all.push_back(b);
        }
    all.resize(static_cast<std::size_t>(items));
    std::string text;
    for (std::size_t i = 0; i < all.size(); ++i)
        text += all[i] + (i % 8 == 7 ? "\r\n" : ",");
    return text;
}

std::string emptyPair(int row, int col) { return (row + col) % 2 == 0 ? "1,1" : "0,0"; }

// Where the board's image starts: its right edge is the last coloured pixel
// of screen row 21, right of the left panel.
int boardImageLeft()
{
    for (int x = 319; x > 100; --x)
        if (pixelAt(x, 21) != 0)
            return x - 159;
    return -1;
}

}  // namespace

TEST(SetupFile, BrokenFilesEndTheProgramWithTheirMessage)
{
    const struct {
        const char* what;
        std::string content;
        const char* ended;
    } cases[] = {
        {"short file", setupFile(emptyPair, 203), "Input past end of file: chessdat.dat"},
        {"empty file", "", "Input past end of file: chessdat.dat"},
        {"infinite value", setupFile([](int r, int c) {
             return r == 3 && c == 3 ? std::string("0,1e999") : emptyPair(r, c);
         }),
         "Overflow: chessdat.dat"},
        {"absurd value", setupFile([](int r, int c) {
             return r == 0 && c == 0 ? std::string("4e30,0") : emptyPair(r, c);
         }),
         "Overflow: chessdat.dat"},
    };
    for (const auto& c : cases) {
        DataDirectory data;
        data.write("chessdat.dat", c.content);
        EXPECT_EQ(runGame(""), c.ended) << c.what;
    }
    DataDirectory data;
    data.remove("chessdat.dat");
    EXPECT_EQ(runGame(""), "File not found: chessdat.dat");
}

TEST(SetupFile, TheGameStartsWithTheStartValuesRoundedHalvesToEven)
{
    DataDirectory data;
    // Board values differ from start values; 2.5 rounds to 2, 3.5 to 4,
    // 10.5 to 10; the extra items after the last pair are ignored.
    data.write("chessdat.dat", setupFile([](int row, int col) -> std::string {
                                   if (row == 1 && col == 0)
                                       return "9,2.5";
                                   if (row == 1 && col == 1)
                                       return "9,3.5";
                                   if (row == 0 && col == 4)
                                       return "11,10.5";
                                   if (row == 7 && col == 4)
                                       return "0,11";
                                   return emptyPair(row, col);
                               }) + "1,2,3\r\n");
    ASSERT_EQ(runGame(""), "waiting");
    EXPECT_EQ(state.board(1, 0), 2);
    EXPECT_EQ(state.board(1, 1), 4);
    EXPECT_EQ(state.board(0, 4), 10);
    EXPECT_EQ(state.board(5, 5), 1);
    EXPECT_EQ(state.pieceNameTable[2], "name 0");
    EXPECT_EQ(state.pieceNameTable[13], "name 11");
    EXPECT_EQ(state.shadeGrid[7][0], 0);
    EXPECT_EQ(state.shadeGrid[7][7], 1);
}

TEST(Board, EveryBorderCellReadsZeroThroughAGame)
{
    DataDirectory data;
    ASSERT_EQ(runGame("left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 7 6\nright 5 5\n"),
              "waiting");
    for (int row = Board::first; row <= Board::last; ++row)
        for (int col = Board::first; col <= Board::last; ++col)
            if (row < 0 || row > 7 || col < 0 || col > 7) {
                ASSERT_EQ(state.board(row, col), 0) << row << ", " << col;
            }
    EXPECT_EQ(state.board(4, 4), 3);
}

TEST(NewGame, TheBoardSlidesFiftyOnePassesToItsPlace)
{
    DataDirectory data;
    ASSERT_EQ(runGame(""), "waiting");
    EXPECT_EQ(state.boardLeft, 131);
    EXPECT_EQ(state.boardTop, 20);
    EXPECT_EQ(boardImageLeft(), 131);  // drawn at 80, moved one pixel a pass
    EXPECT_EQ(pixelAt(130, 100), 0);
}

TEST(NewGame, ColourZeroAtTheProbeStopsTheSlideEarly)
{
    DataDirectory data;
    // Row 4, column 2 is a light square, first drawn at x 120..139; pass k
    // shows its pixel 10 - k at the probe (x 130).
    auto light = storedPicture(20, 20, 43);
    light[4 + 6] = 0;
    data.writeBytes("wsq.PIC", pictureFile(light));
    ASSERT_EQ(runGame(""), "waiting");
    EXPECT_EQ(boardImageLeft(), 80 + 4);
    EXPECT_EQ(state.boardLeft, 131);
}

TEST(Palette, StartupRampsReplaceTwoRangesOfTheDefaults)
{
    headlessReset();
    // Colours a title picture might have left behind.
    writePort(0x3C8, 0);
    for (int i = 0; i < 3 * 256; ++i)
        writePort(0x3C9, 33);
    setStartupPalette();
    const Palette defaults = vgaDefaultPalette();
    const struct {
        int entry;
        Rgb6 colour;
    } cases[] = {{66, {10, 0, 0}},   {67, {13, 0, 0}},     {81, {55, 0, 0}},
                 {100, {0, 0, 0}},   {125, {25, 25, 25}},  {150, {50, 50, 50}},
                 {0, defaults[0]},   {65, defaults[65]},   {82, defaults[82]},
                 {99, defaults[99]}, {151, defaults[151]}, {255, defaults[255]}};
    for (const auto& c : cases)
        EXPECT_EQ(screen.palette[c.entry], c.colour) << c.entry;
    EXPECT_EQ(defaults[15], (Rgb6{63, 63, 63}));
    EXPECT_EQ(defaults[31], (Rgb6{63, 63, 63}));
    EXPECT_EQ(defaults[32], (Rgb6{0, 0, 63}));
    EXPECT_EQ(defaults[40], (Rgb6{63, 0, 0}));
    EXPECT_EQ(defaults[104], (Rgb6{0, 0, 28}));
    EXPECT_EQ(defaults[247], (Rgb6{11, 12, 16}));
    EXPECT_EQ(defaults[248], (Rgb6{0, 0, 0}));
}

TEST(Restart, PlayingAgainClearsEveryVariableAndStartsOver)
{
    DataDirectory data;
    headlessReset();
    headlessLoadScript(
        parseInputScript("left 6 4\nright 4 4\nleft 1 4\nmove 10 10\nkey esc\nkey y\n"));
    int titlePauses = 0;
    headlessOnTitlePause([&] { ++titlePauses; });
    EXPECT_THROW(runProgram(), HostStop);
    EXPECT_EQ(titlePauses, 2);
    EXPECT_EQ(state.board(4, 4), 1);
    EXPECT_EQ(state.board(6, 4), 3);
    EXPECT_EQ(state.currentPlayer, "1");
    EXPECT_EQ(state.chosenPiece, 0);
    EXPECT_FALSE(state.pieceChosen);
    EXPECT_EQ(state.playAgainAnswer, "");
}

// The game's variables, but for the pointer and the message line's age
// count, which depend on how the pointer was moved.
std::string variables()
{
    const GameState& s = state;
    std::ostringstream out;
    out << replayReport("") << s.toRow << s.toCol << s.fromRow << s.fromCol << s.drawRow
        << s.drawCol << s.chosenRow << s.chosenCol << '|' << chess::fenOf(s.beforeMove) << '|'
        << (s.chosenOwner ? textOf(*s.chosenOwner) : "none") << '|' << static_cast<int>(s.command)
        << s.buttonCode << s.pointerOnBoard << '|' << s.messageTime << '|' << s.pictureName
        << s.playAgainAnswer << s.dataReadPosition;
    return out.str();
}

TEST(Restart, AfterPlayingAgainTheGameIsTheSameAsAtFirstStart)
{
    DataDirectory data;
    ASSERT_EQ(runGame("move 10 10\n"), "waiting");
    const std::string fresh = variables();
    const auto freshScreen = screen.pixels;
    // A game with a castling right used up and a check on record, given up
    // and played again.
    ASSERT_EQ(runGame("left 6 5\nright 5 5\nleft 1 4\nright 3 4\nleft 6 6\nright 4 6\n"
                      "left 0 3\nright 4 7\nmove 10 10\nkey esc\nkey y\nmove 12 10\n"),
              "waiting");
    EXPECT_EQ(variables(), fresh);
    EXPECT_TRUE(screen.pixels == freshScreen);
}

TEST(NewGame, TenThousandNewGamesGrowNeitherTheStackNorTheHeap)
{
    DataDirectory data;
    // A probe colour at the slide's first pass keeps each new game short.
    auto light = storedPicture(20, 20, 43);
    light[4 + 9] = 0;
    data.writeBytes("wsq.PIC", pictureFile(light));
    std::string script;
    for (int i = 0; i < 10000; ++i)
        script += "move " + std::to_string(10 + i % 2) + " 10\nkey n\nshot x\n";
    std::vector<std::uintptr_t> stack;
    std::vector<std::size_t> heap;
    stack.reserve(10000);
    heap.reserve(10000);
    headlessReset();
    headlessLoadScript(parseInputScript(script));
    headlessOnShot([&](const std::string&) {
        stack.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
        heap.push_back(mallinfo2().uordblks);
    });
    try {
        runProgram();
    } catch (const HostStop&) {
    }
    ASSERT_EQ(stack.size(), 10000u);
    // The stack grows downwards: deeper calls would show as lower frames.
    EXPECT_EQ(*std::min_element(stack.begin(), stack.begin() + 1000),
              *std::min_element(stack.end() - 1000, stack.end()));
    EXPECT_LT(heap.back(), heap[100] + 64 * 1024);
}
