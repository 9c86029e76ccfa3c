#include "platform/machine/board_labels.h"

#include "platform/machine/font8x8.h"

namespace {

// One glyph's lit pixels, its top left at (x, y), each pixel `unit` wide.
void addGlyph(std::vector<PictureRect>& dots, char c, int x, int y, int unit)
{
    const Glyph& glyph = fontGlyph(static_cast<unsigned char>(c));
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (glyph[static_cast<std::size_t>(row)] & (0x80 >> col))
                dots.push_back({x + col * unit, y + row * unit, unit, unit});
}

}  // namespace

std::vector<PictureRect> labelDots(int width, int height)
{
    const PictureRect r = labelledPictureRect(width, height, true);
    const int unit = labelPixel(width, height);
    std::vector<PictureRect> dots;
    if (r.w <= 0 || r.h <= 0)
        return dots;
    const int half = boardSquareSide / 2;
    for (int i = 0; i < 8; ++i) {
        // The square's centre on the output, the glyph's 8 pixels around it.
        const int x = r.x + (boardScreenLeft + boardSquareSide * i + half) * r.w / 320;
        const int y = r.y + (boardScreenTop + boardSquareSide * i + half) * r.h / 200;
        addGlyph(dots, static_cast<char>('a' + i), x - 4 * unit, r.y + r.h + unit, unit);
        addGlyph(dots, static_cast<char>('8' - i), r.x + r.w + unit, y - 4 * unit, unit);
    }
    return dots;
}
