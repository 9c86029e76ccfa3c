// The 320x200 screen: pixels, text cells, box outlines, grab and put, palette.
#include "platform/machine/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/host.h"
#include "platform/machine/font8x8.h"
#include "platform/platform.h"

// Keeps the picture, palette and text cursor in one global screen and draws on it. Text, outlines
// and stored pictures all end as palette indices in screen.pixels, row after row. Drawing compares
// first and raises screen.changed only for a real difference, while clearing, scrolling and
// palette calls raise it without comparing. Until setGraphicsMode has run, printText hands its
// text to the host and leaves the pixels alone. Bad positions end the program through fatalError,
// except that outlines are clipped and readPixel answers -1.
Screen screen;

namespace {

constexpr int textRows = 25;
constexpr int textColumns = 40;

bool onScreen(int x, int y) { return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight; }

// Does no range check of its own: callers ask onScreen first, since x = 320 would land on the
// start of the next row.
void plot(int x, int y, int colour)
{
    auto& pixel = screen.pixels[y * screenWidth + x];
    const auto value = static_cast<std::uint8_t>(colour);
    if (pixel != value) {
        pixel = value;
        screen.changed = true;
    }
}

// Text that reaches the bottom line pushes the whole screen up one text row.
void scrollUp()
{
    auto& p = screen.pixels;
    // Source and target overlap by all but eight lines, which memmove allows and memcpy does not.
    std::memmove(p.data(), p.data() + 8 * screenWidth, (screenHeight - 8) * screenWidth);
    std::fill(p.end() - 8 * screenWidth, p.end(), 0);
    screen.changed = true;
}

// On row 25 the picture moves and the row number stays, so drawCharacter never gets a row below
// the screen.
void newLine()
{
    screen.textColumn = 1;
    if (screen.textRow < textRows)
        ++screen.textRow;
    else if (screen.graphicsMode)
        scrollUp();
}

// The eight pixels of a glyph row, 0xFF where its bit (the highest at the
// left) is set: one table for every row byte.
struct RowMasks {
    std::array<std::array<std::uint8_t, 8>, 256> mask{};
    constexpr RowMasks()
    {
        // The byte 0x81, for example, gives 0xFF in columns 0 and 7 and 0 between them.
        for (int bits = 0; bits < 256; ++bits)
            for (int column = 0; column < 8; ++column)
                mask[static_cast<std::size_t>(bits)][static_cast<std::size_t>(column)] =
                    (bits >> (7 - column)) & 1 ? 0xFF : 0;
    }
};
constexpr RowMasks rowMasks;

// A character cell row by row: eight pixels made at once and written only
// where they differ, as a pixel at a time would.
void drawCharacter(unsigned char code)
{
    const Glyph& glyph = fontGlyph(code);
    const int left = 8 * (screen.textColumn - 1);
    const int top = 8 * (screen.textRow - 1);
    const auto colour = static_cast<std::uint8_t>(screen.textColour);
    for (int row = 0; row < 8; ++row) {
        const auto& mask = rowMasks.mask[glyph[static_cast<std::size_t>(row)]];
        std::uint8_t pixels[8];
        // Masking leaves the text colour where the glyph is set and 0 elsewhere, so a character
        // also wipes what its cell held before.
        for (int column = 0; column < 8; ++column)
            pixels[column] =
                static_cast<std::uint8_t>(mask[static_cast<std::size_t>(column)] & colour);
        std::uint8_t* target =
            &screen.pixels[static_cast<std::size_t>((top + row) * screenWidth + left)];
        if (std::memcmp(target, pixels, 8) != 0) {
            std::memcpy(target, pixels, 8);
            screen.changed = true;
        }
    }
}

// The header holds the width in bits, low byte first: a width of 320 is stored as 2560, bytes 0x00
// and 0x0A, and divided by 8 here.
int pictureWidth(const StoredPicture& buffer) { return (buffer[0] | buffer[1] << 8) / 8; }
int pictureHeight(const StoredPicture& buffer) { return buffer[2] | buffer[3] << 8; }

}  // namespace

void setGraphicsMode()
{
    // A second call keeps the picture, palette and cursor as they are.
    if (screen.graphicsMode)
        return;
    screen.graphicsMode = true;
    screen.pixels.fill(0);
    screen.palette = vgaDefaultPalette();
    screen.textRow = 1;
    screen.textColumn = 1;
    screen.changed = true;
}

// Palette and text colour stay; only the pixels and the cursor start afresh.
void clearScreen()
{
    screen.pixels.fill(0);
    screen.textRow = 1;
    screen.textColumn = 1;
    screen.changed = true;
}

void setTextColour(int colour) { screen.textColour = colour & 0xFF; }

void moveTextCursor(int row, int column)
{
    if (row < 1 || row > textRows)
        fatalError("Illegal function call", "text cursor row");
    screen.textRow = row;
    moveTextCursorColumn(column);
}

void moveTextCursorColumn(int column)
{
    if (column < 1 || column > textColumns)
        fatalError("Illegal function call", "text cursor column");
    screen.textColumn = column;
}

void printText(std::string_view text, bool endLine)
{
    if (!screen.graphicsMode) {
        hostPrintTextScreen(text);
        if (endLine)
            hostPrintTextScreen("\n");
        return;
    }
    for (const char c : text) {
        // The wrap waits for the next character. Forty characters from column 1 leave the column
        // at 41, so an endLine then moves down one row and not two, and a full bottom row does not
        // scroll by itself.
        if (screen.textColumn > textColumns)
            newLine();
        drawCharacter(static_cast<unsigned char>(c));
        ++screen.textColumn;
    }
    if (endLine)
        newLine();
}

void drawBoxOutline(int x1, int y1, int x2, int y2, int colour)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Each pixel is tested alone, so a box partly off the screen still shows the part that is on
    // it.
    for (int x = x1; x <= x2; ++x)
        for (const int y : {y1, y2})
            if (onScreen(x, y))
                plot(x, y, colour);
    for (int y = y1; y <= y2; ++y)
        for (const int x : {x1, x2})
            if (onScreen(x, y))
                plot(x, y, colour);
}

void grabRect(int x1, int y1, int x2, int y2, StoredPicture& buffer)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // With the corners in order, these two being on the screen puts the whole rectangle there.
    if (!onScreen(x1, y1) || !onScreen(x2, y2))
        fatalError("Illegal function call", "screen grab outside the screen");
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    const std::size_t size = 4 + static_cast<std::size_t>(width) * height;
    if (buffer.size() < size)
        fatalError("Illegal function call", "screen grab larger than its buffer");
    const int widthBits = width * 8;
    buffer[0] = widthBits & 0xFF;
    buffer[1] = widthBits >> 8;
    buffer[2] = height & 0xFF;
    buffer[3] = height >> 8;
    // Rows lie packed in the buffer, width bytes apart, but 320 apart on the screen, so they are
    // copied one at a time.
    for (int row = 0; row < height; ++row)
        std::memcpy(&buffer[4 + row * width], &screen.pixels[(y1 + row) * screenWidth + x1], width);
    hostVideoTransfer(size - 4);
}

void putPicture(int x, int y, const StoredPicture& buffer)
{
    // The four header bytes must exist before the width and height can be read from them.
    if (buffer.size() < 4)
        fatalError("Illegal function call", "picture without a size");
    const int width = pictureWidth(buffer);
    const int height = pictureHeight(buffer);
    if (buffer.size() < 4 + static_cast<std::size_t>(width) * height)
        fatalError("Illegal function call", "picture larger than its buffer");
    // Zero sizes are refused first, because width - 1 would otherwise name a pixel left of x.
    if (width == 0 || height == 0 || !onScreen(x, y) || !onScreen(x + width - 1, y + height - 1))
        fatalError("Illegal function call", "picture outside the screen");
    // Each row is compared sixteen bytes at a time (the last sixteen
    // overlapping the ones before) and copied only when it differs: a put of
    // what the screen already shows, as the input wait makes all the time,
    // writes nothing and changes nothing.
    bool differs = false;
    const auto sixteenDiffer = [](const std::uint8_t* a, const std::uint8_t* b) {
        std::uint64_t x[2], y[2];
        std::memcpy(x, a, 16);
        std::memcpy(y, b, 16);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) != 0;
    };
    for (int row = 0; row < height; ++row) {
        std::uint8_t* target = &screen.pixels[(y + row) * screenWidth + x];
        const std::uint8_t* source = &buffer[4 + row * width];
        bool same = true;
        if (width < 16) {
            same = std::equal(source, source + width, target);
        } else {
            // The tail goes first, so the loop may stop short of it. At width 20 the tail covers 4
            // to 19 and one pass covers 0 to 15; at width 32 they meet without overlapping.
            same = !sixteenDiffer(target + width - 16, source + width - 16);
            for (int i = 0; same && i + 16 < width; i += 16)
                same = !sixteenDiffer(target + i, source + i);
        }
        if (!same) {
            std::memcpy(target, source, static_cast<std::size_t>(width));
            differs = true;
        }
    }
    if (differs)
        screen.changed = true;
    // The host is told of the full size even when no row differed.
    hostVideoTransfer(static_cast<std::size_t>(width) * height);
}

int readPixel(int x, int y) { return onScreen(x, y) ? screen.pixels[y * screenWidth + x] : -1; }

// The offset counts along rows: y * 320 + x, so 321 is the second pixel of the second row.
void setPixel(int offset, int colour)
{
    if (offset < 0 || offset >= screenWidth * screenHeight)
        fatalError("Illegal function call", "pixel outside the screen");
    auto& pixel = screen.pixels[static_cast<std::size_t>(offset)];
    const auto value = static_cast<std::uint8_t>(colour);
    if (pixel != value) {
        pixel = value;
        screen.changed = true;
    }
}

void setPixels(int offset, const std::uint8_t* colours, int count)
{
    if (count <= 0)
        return;
    // Only the ends of screen memory bound the run; it may pass from one row into the next.
    if (offset < 0 || offset + count > screenWidth * screenHeight)
        fatalError("Illegal function call", "pixel outside the screen");
    std::uint8_t* target = &screen.pixels[static_cast<std::size_t>(offset)];
    if (!std::equal(colours, colours + count, target)) {
        std::copy_n(colours, count, target);
        screen.changed = true;
    }
}

void resetPalette()
{
    screen.palette = vgaDefaultPalette();
    screen.changed = true;
}

void setPaletteEntry(int index, long value)
{
    // Red is the lowest byte, then green, then blue, each 0 to 63: 0x3F0000 is full blue. A
    // component of 64 is refused, not cut down to six bits.
    const long red = value & 0xFF, green = (value >> 8) & 0xFF, blue = (value >> 16) & 0xFF;
    if (index < 0 || index > 255 || value < 0 || value > 0xFFFFFF || red > 63 || green > 63 ||
        blue > 63)
        fatalError("Illegal function call", "palette entry");
    screen.palette[index] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                             static_cast<std::uint8_t>(blue)};
    screen.changed = true;
}
