// The screen around the board: the frame, the status panel's texts and
// colours, and the message line with its ageing.
#include <gtest/gtest.h>

#include "display/layout.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/font8x8.h"
#include "platform/machine/screen_text.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "support.h"

namespace {

// Each test fills in the global state by hand, calls one drawing function and reads back text
// cells or pixels, so no game has to run.
class Layout : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        state = {};
        setGraphicsMode();
        // Set after state = {}, which would overwrite it; 25 blanks are the message line with
        // nothing to say.
        state.messageText = std::string(25, ' ');
    }

    DataDirectory data;
};

const std::string youCant = "   You can't do that!    ";

}  // namespace

TEST_F(Layout, TheStatusPanelShowsWhoIsToMoveInTheirColour)
{
    const struct {
        const char* player;
        PieceCode chosen;
        const char* name;
        int colour;
    } cases[] = {{"1", 9, "rook    ", 7}, {"2", 12, "queen   ", 4}, {"1", 1, "       ", 7}};
    for (const auto& c : cases) {
        state.currentPlayer = std::string(c.player) == "1" ? Player::one : Player::two;
        state.chosenPiece = c.chosen;
        // The name stays "rook" in the third case too, where code 1 is an empty square: the seven
        // blanks expected there show that the code decides, not the name.
        state.chosenName = "rook    ";
        if (c.chosen == 12)
            state.chosenName = "queen   ";
        drawStatusPanel();
        EXPECT_EQ(textCells(10, 2, 10), std::string(" Player  ") + c.player);
        EXPECT_EQ(textCellColour(10, 3), 98);
        // The text starts in column 2 and the digit follows nine characters, so it stands in
        // column 11; it takes the player's colour while the "P" in column 3 keeps 98.
        EXPECT_EQ(textCellColour(10, 11), c.colour);
        EXPECT_EQ(textCells(8, 5, 7), std::string(c.name).substr(0, 7));
        if (c.chosen > 1) {
            EXPECT_EQ(textCellColour(8, 5), c.colour);
        }
        EXPECT_EQ(textCellColour(2, 2), 172);
        EXPECT_EQ(textCells(2, 2, 10), "Left click");
        EXPECT_EQ(textCells(16, 8, 2), "YM");
        EXPECT_EQ(textCellColour(24, 19), 98);
        EXPECT_EQ(textCells(24, 19, 18), "Hit Esc to give up");
        EXPECT_EQ(textCellColour(1, 20), 98);
    }
    // Seven blanks leave the name field's eighth cell as it was.
    state.chosenPiece = 13;
    // Eight letters fill columns 5 to 12, so the blanks drawn for code 0 erase the X in column 11
    // and stop before the Y.
    state.chosenName = "bishopXY";
    drawStatusPanel();
    state.chosenPiece = 0;
    drawStatusPanel();
    EXPECT_EQ(textCells(8, 5, 8), "       Y");
}

TEST_F(Layout, TheFrameIsFiveOutlinesWithThePiecesInside)
{
    // Inward from the top left corner the colours run 19, 22, 25, 22, 19, and pixel 6 is
    // background. On the right they count back from x = 100: 99 is 22 and 98 is 25.
    drawFrame();
    const struct {
        int x, y, colour;
    } cases[] = {{1, 1, 19},     {2, 2, 22},    {3, 3, 25},    {4, 50, 22}, {5, 50, 19},
                 {100, 198, 19}, {99, 100, 22}, {98, 196, 25}, {6, 6, 0},   {50, 1, 19}};
    for (const auto& c : cases)
        EXPECT_EQ(pixelAt(c.x, c.y), c.colour) << c.x << ", " << c.y;
    EXPECT_NE(pixelAt(82, 100), 0);  // the first pawn
}

TEST_F(Layout, AMessageIsShownUntilTheClockHasMovedOnThreeServices)
{
    state.chosenPiece = 3;
    state.messageText = youCant;
    state.messageTime = timeOfDay();
    state.messageAge = 0;
    serviceMessageLine();
    serviceMessageLine();
    EXPECT_EQ(state.messageAge, 0);  // the same second: no ageing
    EXPECT_EQ(textCells(2, 15, 25), youCant);
    // Three leading blanks from column 15 put the "Y" in column 18.
    EXPECT_EQ(textCellColour(2, 18), 11);
    // One step of the clock is enough: each of the three calls after it adds one to the age, and
    // the third erases the text.
    headlessAdvanceClock(1000);
    serviceMessageLine();
    ageMessageLine();  // the wait loop ages without printing
    EXPECT_EQ(textCells(2, 15, 25), youCant);
    serviceMessageLine();
    EXPECT_EQ(state.messageAge, 3);
    EXPECT_EQ(textCells(2, 15, 25), std::string(25, ' '));
    // Nothing chosen: the line ages but is neither printed nor erased.
    state.messageText = youCant;
    // Only the text is set again; the age of 3 carries over, so the message does not reappear.
    serviceMessageLine();
    EXPECT_EQ(textCells(2, 15, 25), std::string(25, ' '));
    state.messageText = youCant;
    // One service short of the limit, so the next call must also blank the stored text, even with
    // an empty square's code chosen.
    state.messageAge = 2;
    state.chosenPiece = 1;
    serviceMessageLine();
    EXPECT_EQ(textCells(2, 15, 25), std::string(25, ' '));
    EXPECT_EQ(state.messageText, std::string(25, ' '));
}

TEST_F(Layout, MessagesOfOtherLengthsAreCentredByTheSameRule)
{
    state.chosenPiece = 2;
    // Both columns fit 27 minus half the length, rounded down: 24 gives 15, 26 gives 14, and the
    // usual 25 gives 15.
    for (const auto& [text, column] :
         {std::pair{std::string(24, 'a'), 15}, {std::string(26, 'b'), 14}}) {
        state.messageText = text;
        state.messageTime = timeOfDay();
        // A fresh time and age keep the second text from inheriting the first one's ageing.
        state.messageAge = 0;
        serviceMessageLine();
        EXPECT_EQ(textCellCharacter(2, column), text[0]);
        EXPECT_EQ(textCellCharacter(2, column - 1), ' ');
        EXPECT_EQ(textCellCharacter(2, column + static_cast<int>(text.size()) - 1), text[0]);
    }
}
