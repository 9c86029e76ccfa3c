// The game's 8x8 text font: one bitmap for each character code, as the screen's
// text cells draw it.
#pragma once

#include <array>
#include <cstdint>

// One glyph: 8 rows from the top, bit 7 of each byte is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

// The glyph of a character code 0..255; codes without a drawing give the blank glyph.
const Glyph& fontGlyph(unsigned char code);
