// The window's picture drawn by the processor straight into the window's own
// pixels, with no renderer: the 320x200 screen blown up by a whole multiple
// and scaled smoothly down to the window's 4:3 rectangle, as the renderer
// does it, black bars around it. Only the rows that changed since the last
// picture are drawn and handed to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/machine/board_labels.h"

class SurfacePicture {
public:
    // False when the window's pixels cannot be had in a 32-bit form this
    // draws (then the renderer must draw).
    bool usable(SDL_Window* window);
    // Draws `argb` (320x200, 0xAARRGGBB) into the window; `whole`: every
    // pixel, the bars too (after the window was spoilt or resized).
    void present(SDL_Window* window, const std::uint32_t* argb, bool whole);
    // The board's coordinates in a margin beside the picture.
    void showLabels(bool on) { labels = on; }

private:
    // Where each pixel of the picture takes its colour: two neighbours in
    // the screen and the second one's weight (of 256).
    struct Tap {
        int first, second;
        std::uint32_t weight;
    };
    void layOut(int width, int height);
    static std::vector<Tap> taps(int screenSize, int outputSize, int scale);

    bool labels = false;
    int width = 0, height = 0;
    PictureRect rect{0, 0, 0, 0};
    std::vector<Tap> columns, rows;
    std::vector<std::uint32_t> last;       // the screen drawn last time
    std::vector<std::uint32_t> stretched;  // screen rows stretched to the picture's width
};
