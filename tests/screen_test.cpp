// The screen: text cells in the program's font, box outlines, grab and put.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/font8x8.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_text.h"
#include "platform/platform.h"
#include "support.h"

namespace {

// Checks text and pixel output on the headless platform by reading back what was drawn. The
// fixture resets the platform and then enters graphics mode; the order matters, because a reset
// sends printed text back to the text screen. Tests draw first, then read text cells, counted from
// 1, or pixels, counted from 0.
class ScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        setGraphicsMode();
    }
};

}  // namespace

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph)
{
    EXPECT_EQ(fontGlyph(' '), Glyph{});
    for (int a = 33; a <= 126; ++a) {
        EXPECT_NE(fontGlyph(static_cast<unsigned char>(a)), Glyph{}) << a;
        // Starting at a + 1 compares a pair once and never a glyph with itself.
        for (int b = a + 1; b <= 126; ++b)
            EXPECT_NE(fontGlyph(static_cast<unsigned char>(a)),
                      fontGlyph(static_cast<unsigned char>(b)))
                << char(a) << char(b);
    }
}

TEST_F(ScreenTest, TextFillsWholeCellsInTheTextColourOnColourZero)
{
    std::fill(screen.pixels.begin(), screen.pixels.end(), 99);
    setTextColour(172);
    moveTextCursor(2, 39);
    printText("Abc", true);  // wraps after column 40
    printText("x", false);
    EXPECT_EQ(textCellCharacter(2, 39), 'A');
    EXPECT_EQ(textCellCharacter(2, 40), 'b');
    EXPECT_EQ(textCellCharacter(3, 1), 'c');
    EXPECT_EQ(textCellCharacter(4, 1), 'x');  // the line end moved to the next row
    EXPECT_EQ(textCellCharacter(4, 2), '?');  // untouched pixels of colour 99
    const Glyph& a = fontGlyph('A');
    // Row 2, column 39 starts at x 8 * 38 = 304, y 8; bit 7 of a glyph row is its leftmost pixel.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixelAt(8 * 38 + x, 8 + y), (a[y] >> (7 - x) & 1) ? 172 : 0);
    moveTextCursorColumn(10);  // the row stays
    printText(" ", false);
    EXPECT_EQ(textCellCharacter(4, 10), ' ');
    EXPECT_EQ(screen.textRow, 4);
}

TEST_F(ScreenTest, TextBeforeTheGraphicsModeGoesToTheTextScreen)
{
    headlessReset();
    printText("Mouse found", true);
    EXPECT_EQ(headlessTextScreen(), "Mouse found\n");
    EXPECT_EQ(pixelAt(0, 0), 0);
}

TEST_F(ScreenTest, GrabAndPutCopyRectanglesAndRefuseWhatLeavesTheScreen)
{
    drawBoxOutline(10, 10, 14, 13, 25);
    EXPECT_EQ(pixelAt(10, 10), 25);
    EXPECT_EQ(pixelAt(14, 13), 25);
    EXPECT_EQ(pixelAt(12, 10), 25);
    EXPECT_EQ(pixelAt(12, 11), 0);
    // Both corners count, so the grab is 5 by 4 pixels of one byte, after 4 bytes of size.
    StoredPicture buffer(4 + 5 * 4);
    grabRect(10, 10, 14, 13, buffer);
    EXPECT_EQ(buffer[0] | buffer[1] << 8, 40);  // width x 8
    EXPECT_EQ(buffer[2] | buffer[3] << 8, 4);
    // An exact fit: 315 + 4 = 319 and 196 + 3 = 199. From x 316 the right edge would be 320.
    putPicture(315, 196, buffer);
    EXPECT_EQ(pixelAt(319, 199), 25);
    EXPECT_EQ(pixelAt(316, 197), 0);
    EXPECT_EQ(readPixel(320, 0), -1);
    EXPECT_EQ(readPixel(0, -1), -1);
    setPixel(320 * 5 + 7, 200);
    EXPECT_EQ(readPixel(7, 5), 200);
    EXPECT_EQ(fatalMessageOf([&] { putPicture(316, 0, buffer); }),
              "Illegal function call: picture outside the screen");
    EXPECT_EQ(fatalMessageOf([&] { grabRect(0, 0, 10, 10, buffer); }),
              "Illegal function call: screen grab larger than its buffer");
    // This grab needs 4 + 4 * 6 = 28 bytes and the buffer holds 24, so the message also shows that
    // the bounds are checked before the size.
    EXPECT_EQ(fatalMessageOf([&] { grabRect(0, 195, 3, 200, buffer); }),
              "Illegal function call: screen grab outside the screen");
    EXPECT_EQ(fatalMessageOf([] { setPaletteEntry(5, 64); }),
              "Illegal function call: palette entry");
}
