// Square pictures: naming, loading and drawing, and broken picture files.
#include <gtest/gtest.h>

#include "display/pictures.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "support.h"

namespace {

// Puts the shared global state into a known layout before each test, since no startup code runs
// here to set the board's place and square size.
class Pictures : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        // Must come before the layout below, which it would wipe; it also drops whatever an
        // earlier test left in the global.
        state = {};
        setGraphicsMode();
        // Square (row, col) starts at x = 131 + 20 * col, y = 20 + 20 * row, so the last column
        // covers x 271 to 290.
        state.squareSize = 20;
        state.boardLeft = 131;
        state.boardTop = 20;
    }
    // Built before SetUp runs and new for each test, so files written or removed by one test do
    // not reach the next.
    DataDirectory data;
};

}  // namespace

TEST_F(Pictures, ASquareIsDrawnFromItsCodeAndShade)
{
    // A piece's name ends in two digits, owner then shade: code 12 is even, so player two, and
    // with shade 0 gives queen20. The empty squares, codes 0 and 1, have names without digits.
    const struct {
        PieceCode code;
        int shade;
        const char* picture;
    } cases[] = {{12, 0, "queen20"}, {13, 1, "queen11"}, {1, 1, "wsq"},
                 {0, 0, "bsq"},      {3, 0, "pawn10"},   {10, 1, "king21"}};
    for (const auto& c : cases) {
        state.drawRow = 2;
        state.drawCol = 3;
        putCode(2, 3, c.code);
        state.shadeGrid[2][3] = c.shade;
        drawSquare();
        EXPECT_EQ(state.pictureName, c.picture);
    }
}

TEST_F(Pictures, NamingDuringAChooseSetsTheChosenNameAndOwner)
{
    const struct {
        PieceCode code;
        const char* command;
        const char* name;
        std::optional<Player> owner;
    } cases[] = {
        {5, "choose", "knight  ", Player::one},
        {0, "choose", "bs      ", std::nullopt},
        {12, "choose", "queen   ", Player::two},
        {7, "place", "earlier ", Player::one},  // outside a choose: only padded
    };
    for (const auto& c : cases) {
        // Set again on each pass because the place case expects these values to survive, with the
        // name merely padded to eight characters.
        state.chosenName = "earlier";
        state.chosenOwner = Player::one;
        state.command = std::string(c.command) == "choose" ? Command::choose : Command::place;
        putCode(4, 4, c.code);
        state.drawRow = state.drawCol = 4;
        // The turn controller names a choose's picture as the chosen one.
        if (std::string(c.command) == "choose")
            nameChosenPicture();
        else
            namePicture();
        EXPECT_EQ(state.chosenName, c.name) << c.code;
        EXPECT_EQ(state.chosenOwner, c.owner) << c.code;
    }
}

TEST_F(Pictures, TheBoardIsThePicturesPixelForPixel)
{
    const struct {
        PieceCode code;
        int shade;
    } squares[] = {{2, 0}, {9, 1}, {0, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        putCode(0, i, squares[i].code);
        state.shadeGrid[0][i] = squares[i].shade;
    }
    drawBoard();
    for (int i = 0; i < 4; ++i) {
        state.drawRow = 0;
        state.drawCol = i;
        drawSquare();  // names and loads the square's picture
        // A reference to the one shared buffer, which the next drawSquare refills, so the
        // comparison has to finish within this pass.
        const auto& picture = state.pictureBuffer;
        // Four header bytes come first, then one byte per pixel, row by row: x = 3, y = 2 is at
        // index 4 + 40 + 3 = 47.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(pixelAt(131 + 20 * i + x, 20 + y), picture[4 + 20 * y + x]) << i;
    }
}

TEST_F(Pictures, BrokenPictureFilesEndTheProgramWithTheirMessage)
{
    // Takes 4 + 20 * 20 = 404 bytes, which is 101 elements of four bytes; a description of 100
    // holds only 400 and is refused. The short data case likewise announces 0x0194 = 404 bytes but
    // brings three.
    const auto square = storedPicture(20, 20, 43);
    const struct {
        const char* what;
        std::string description;
        std::vector<std::uint8_t> picture;
        const char* message;
    } cases[] = {
        {"fewer than five numbers", "0,0,101,0", pictureFile(square),
         "Input past end of file: wsq.tpc"},
        {"no 0xFD",
         pictureDescription(101),
         {0xFE, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0},
         "Bad file mode: wsq.PIC"},
        {"short data",
         pictureDescription(101),
         {0xFD, 0, 0, 0, 0, 0x94, 1, 1, 2, 3},
         "Input past end of file: wsq.PIC"},
        {"short header", pictureDescription(101), {0xFD, 0, 0}, "Input past end of file: wsq.PIC"},
        {"data longer than the buffer", pictureDescription(100), pictureFile(square),
         "Picture larger than its description: wsq.PIC"},
        {"negative size", "0,0,-101,0,1", pictureFile(square), "Subscript out of range: wsq.tpc"},
        {"absurd size", "0,0,1e9,0,1e9", pictureFile(square), "Subscript out of range: wsq.tpc"},
        {"not finite", "0,0,1e999,0,1", pictureFile(square), "Subscript out of range: wsq.tpc"},
        {"outside the screen", pictureDescription(2000), pictureFile(storedPicture(200, 30, 1)),
         "Illegal function call: picture outside the screen"},
        {"stored size beyond its buffer", pictureDescription(1),
         pictureFile(std::vector<std::uint8_t>{160, 0, 20, 0}),
         "Illegal function call: picture larger than its buffer"},
    };
    for (const auto& c : cases) {
        // Forgets pictures loaded by an earlier pass, so that the files written next are really
        // read.
        state.loadedPictures.clear();
        data.write("wsq.tpc", c.description);
        data.writeBytes("wsq.PIC", c.picture);
        state.shadeGrid[7][7] = 1;
        putCode(7, 7, 1);
        state.drawRow = state.drawCol = 7;
        EXPECT_EQ(fatalMessageOf(drawSquare), c.message) << c.what;
    }
    state.loadedPictures.clear();
    data.remove("wsq.tpc");
    // wsq.PIC is still there from the last case, but the description is looked for first, so the
    // message names wsq.tpc.
    EXPECT_EQ(fatalMessageOf(drawSquare), "File not found: wsq.tpc");
    // A shade of the setup file that names no picture leaves a name nobody
    // supplies: the message says which value to mend. (A start value outside
    // 0..13 never reaches the board: the setup file is refused.)
    putCode(7, 7, 3);
    // Only shades 0 and 1 supply the last digit, so pawn10 shrinks to pawn1 here.
    state.shadeGrid[7][7] = 2;
    EXPECT_EQ(
        fatalMessageOf(drawSquare),
        "File not found: pawn1.tpc: the shade value 2 for row 7, column 7 (from 0 at the top left) "
        "in chessdat.dat names no picture");
    data.write("pawn1.tpc",
               pictureDescription(101));  // a picture supplied under that name is drawn
    data.writeBytes("pawn1.PIC", pictureFile(storedPicture(20, 20, 9)));
    // An empty message means that drawSquare returned normally. Nothing is cleared beforehand, so
    // this also shows that the failed lookup above does not stop a file added later from being
    // found.
    EXPECT_EQ(fatalMessageOf(drawSquare), "");
}
