// The screen as a host shows it: every pixel of screen memory through the
// palette as a 32-bit colour, and the mouse driver's pointer drawn over it
// (the pointer is never in screen memory).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/machine/mouse_driver.h"
#include "platform/machine/pointer_arrow.h"
#include "platform/machine/screen.h"
#include "shared/board_place.h"

// Fills the 320 x 200 picture, each palette entry made a colour by
// `colourOf(const Rgb6&)`, the host's byte order. Where the pointer was drawn
// goes to pointerX, pointerY (both -1 while it is hidden, or not wanted: a
// finger on a touch screen needs no arrow).
template <class ColourOf>
void pictureOfScreen(std::uint32_t* picture, ColourOf colourOf, int& pointerX, int& pointerY,
                     bool pointerWanted = true)
{
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i)
        colours[static_cast<std::size_t>(i)] =
            colourOf(screen.palette[static_cast<std::size_t>(i)]);
    for (std::size_t i = 0; i < screen.pixels.size(); ++i)
        picture[i] = colours[screen.pixels[i]];
    if (pointerWanted && mousePointerShown()) {
        pointerX = mouseDriver.x / 2;
        pointerY = mouseDriver.y;
        drawPointerArrow(picture, pointerX, pointerY, colourOf(Rgb6{0, 0, 0}),
                         colourOf(Rgb6{63, 63, 63}));
    } else {
        pointerX = pointerY = -1;
    }
}

// The square cursor of a player walking the board by keys: a frame three
// pixels wide just inside the board square (row * 8 + column), two in
// `outer` and one in `inner` within them, so that it shows on both square
// colours and around any piece. It is
// drawn over the picture only; the game's pixels are as they were wherever
// it is not.
inline void drawSquareFrame(std::uint32_t* picture, int square, std::uint32_t outer,
                            std::uint32_t inner)
{
    const int left = boardPlace::leftInPlay + boardPlace::squareSize * (square % 8);
    const int top = boardPlace::top + boardPlace::squareSize * (square / 8);
    const int side = boardPlace::squareSize;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
            if (edge < 3)
                picture[(top + y) * 320 + left + x] = edge < 2 ? outer : inner;
        }
}

// For a player who asks for more contrast: each piece on the board outlined
// one pixel wide on its square's own pixels, black on a light square and
// white on a dark one, so that every piece stands out at well over 4.5:1
// from the square it is on, whatever its own colours.
template <class ColourOf> void outlinePieces(std::uint32_t* picture, ColourOf colourOf)
{
    const int side = boardPlace::squareSize;
    for (int square = 0; square < 64; ++square) {
        const int left = boardPlace::leftInPlay + side * (square % 8);
        const int top = boardPlace::top + side * (square / 8);
        const auto at = [&](int x, int y) { return screen.pixels[(top + y) * 320 + left + x]; };
        const std::uint8_t shade = at(0, 0);  // a corner is the square's own colour
        const Rgb6& c = screen.palette[shade];
        const bool light = 2 * c.red + 5 * c.green + c.blue > 4 * 63;
        const std::uint32_t outline = colourOf(light ? Rgb6{0, 0, 0} : Rgb6{63, 63, 63});
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (at(x, y) != shade)
                    continue;
                const bool besidePiece =
                    (x > 0 && at(x - 1, y) != shade) || (x + 1 < side && at(x + 1, y) != shade) ||
                    (y > 0 && at(x, y - 1) != shade) || (y + 1 < side && at(x, y + 1) != shade);
                if (besidePiece)
                    picture[(top + y) * 320 + left + x] = outline;
            }
    }
}
