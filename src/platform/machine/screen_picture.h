// The screen as a host shows it: every pixel of screen memory through the
// palette as a 32-bit colour, and the mouse driver's pointer drawn over it
// (the pointer is never in screen memory).
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/mouse_driver.h"
#include "platform/machine/pointer_arrow.h"
#include "platform/machine/screen.h"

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
