// Reading text back from the screen's pixels by matching cells to the font.
#include "platform/machine/screen_text.h"

#include <map>

#include "platform/machine/font8x8.h"
#include "platform/machine/screen.h"

namespace {

// Turns pixels back into text by folding each 8x8 cell into a glyph's eight row bytes and looking
// that shape up in a map of the font. The map is built once, at the first lookup, and kept for
// later cells.
const std::map<Glyph, char>& glyphCharacters()
{
    static const std::map<Glyph, char> characters = [] {
        std::map<Glyph, char> all;
        // Codes run downwards so that, if two share a shape, the lower one is written last and
        // stays.
        for (int code = 126; code >= 33; --code)
            all[fontGlyph(static_cast<unsigned char>(code))] = static_cast<char>(code);
        return all;
    }();
    return characters;
}

}  // namespace

char textCellCharacter(int row, int column)
{
    const int left = 8 * (column - 1), top = 8 * (row - 1);
    Glyph shape{};
    int colour = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int pixel = screen.pixels[(top + y) * 320 + left + x];
            if (pixel == 0)
                continue;
            if (colour != 0 && pixel != colour)
                return '?';
            colour = pixel;
            // The leftmost pixel is the highest bit, as in the font: pixels 0 and 7 give 0x81.
            shape[y] |= static_cast<std::uint8_t>(0x80 >> x);
        }
    if (colour == 0)
        return ' ';
    const auto found = glyphCharacters().find(shape);
    return found == glyphCharacters().end() ? '?' : found->second;
}

std::vector<std::string> screenTextRows()
{
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
        std::string text;
        for (int column = 1; column <= 40; ++column)
            text += textCellCharacter(row, column);
        rows.push_back(text);
    }
    return rows;
}
