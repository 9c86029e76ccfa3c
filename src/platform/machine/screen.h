// The screen memory, palette and text cursor shared by both hosts.
#pragma once

#include <array>
#include <cstdint>

#include "shared/palettes.h"

struct Screen {
    std::array<std::uint8_t, 320 * 200> pixels{};
    Palette palette = vgaDefaultPalette();
    bool graphicsMode = false;
    int textRow = 1;     // 1..25
    int textColumn = 1;  // 1..40
    int textColour = 15;
    int dacWriteIndex = 0;  // 0x3C8
    int dacComponent = 0;   // which of red, green, blue the next 0x3C9 write sets
    bool changed = true;    // pixels or palette differ from what was last shown
};

extern Screen screen;
