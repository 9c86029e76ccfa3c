// The board's coordinates beside the picture: the files a to h under the
// board's columns and the ranks 8 to 1 to the right of its rows, drawn in
// the game's font in a margin the picture leaves for them, never into it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/machine/picture_rect.h"

// The board's squares on the 320 x 200 screen.
constexpr int boardScreenLeft = 131, boardScreenTop = 20, boardSquareSide = 20;

// How many output pixels one pixel of the labels' font takes in an area of
// width x height: the picture's whole scale, at least 1.
constexpr int labelPixel(int width, int height)
{
    return std::max(1, pictureRect(width, height).w / 320);
}

// Where the picture goes in an area of width x height: with labels, the
// largest 4:3 rectangle that leaves room for them (ten font pixels) to its
// right and below it, the two centred together; without, the plain one.
constexpr PictureRect labelledPictureRect(int width, int height, bool labels)
{
    if (!labels)
        return pictureRect(width, height);
    const int margin = 10 * labelPixel(width, height);
    return pictureRect(std::max(0, width - margin), std::max(0, height - margin));
}

// The labels' colour (0xAARRGGBB): the light grey of the game's panel text.
constexpr std::uint32_t labelColour = 0xFFB4B4B4u;

// The lit pixels of the labels, as rectangles of the output, for a picture
// placed as labelledPictureRect(width, height, true) places it.
std::vector<PictureRect> labelDots(int width, int height);
