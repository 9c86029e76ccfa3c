// The mouse driver's pointer: the classic arrow, drawn over a picture of the
// 320x200 screen (it is never in screen memory).
#pragma once

#include <array>
#include <cstdint>

// 'X' the black edge, 'o' the white fill.
constexpr std::array<const char*, 16> pointerArrow = {
    "X",        "XX",       "XoX",       "XooX",       "XoooX",      "XooooX",
    "XoooooX",  "XooooooX", "XoooooooX", "XooooooooX", "XoooooXXXX", "XooXooX",
    "XoX XooX", "XX  XooX", "X    XooX", "     XX",
};

// Draws the arrow with its tip at (left, top) into a 320x200 picture of 32-bit
// pixels; what falls off the screen's right or bottom edge is left out.
inline void drawPointerArrow(std::uint32_t* picture, int left, int top, std::uint32_t edge,
                             std::uint32_t fill)
{
    for (int row = 0; row < static_cast<int>(pointerArrow.size()); ++row)
        for (int col = 0; pointerArrow[row][col] != '\0'; ++col) {
            const int x = left + col, y = top + row;
            const char c = pointerArrow[row][col];
            if (c == ' ' || x >= 320 || y >= 200)
                continue;
            picture[y * 320 + x] = c == 'X' ? edge : fill;
        }
}
