// The colours of the game: the VGA mode's default palette as the BIOS sets
// it (6-bit components, 0..63), the ramps the game's start-up palette adds,
// and the conversion of a 6-bit component to 8 bits. The screen, the game and
// the picture tools share them.
#pragma once

#include <array>
#include <cstdint>

struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb6&) const = default;
};

using Palette = std::array<Rgb6, 256>;

// A 6-bit component as 8 bits, so that 63 gives 255.
constexpr int eightBit(int sixBit) { return (sixBit << 2) | (sixBit >> 4); }

// 0..15 the sixteen text colours, 16..31 a grey ramp, 32..247 the 24-hue wheel
// at three intensities and three saturations, 248..255 black.
constexpr Palette vgaDefaultPalette()
{
    Palette p{};
    // clang-format off
    constexpr std::uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    for (int i = 0; i < 16; ++i)
        p[i] = {ega[i][0], ega[i][1], ega[i][2]};
    constexpr std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        p[16 + i] = {greys[i], greys[i], greys[i]};

    // Each block of 24 walks the hue wheel blue, magenta, red, yellow, green,
    // cyan with five component levels from "low" to "high".
    constexpr std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    // Level index (0..4) of red, green and blue for each of the 24 hues.
    constexpr std::uint8_t wheel[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    // clang-format on
    for (int block = 0; block < 9; ++block)
        for (int hue = 0; hue < 24; ++hue) {
            const auto& l = levels[block];
            p[32 + 24 * block + hue] = {l[wheel[hue][0]], l[wheel[hue][1]], l[wheel[hue][2]]};
        }
    return p;  // 248..255 stay black
}

namespace startupPalette {

// Entries 66..81: a ramp of reds, red only: 10, 13, ..., 55.
constexpr int redFirst = 66, redLast = 81;
constexpr int redLevel(int index) { return 10 + 3 * (index - redFirst); }
// Entries 100..150: a ramp of greys, 0..50 in each component.
constexpr int greyFirst = 100, greyLast = 150;
constexpr int greyLevel(int index) { return index - greyFirst; }

}  // namespace startupPalette
