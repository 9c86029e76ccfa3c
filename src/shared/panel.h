// The framed left panel: its nested outlines and the decorative pieces piled
// on it, in drawing order. The game draws them; the picture tool checks that
// the pile's pictures leave the frame and the panel's texts alone.
#pragma once

#include <array>

namespace panel {

// One outline of the frame: a one-pixel box.
struct Outline {
    int left, top, right, bottom, colour;
};

// Five nested outlines, brightest in the middle: 19, 22, 25, 22, 19.
constexpr std::array<Outline, 5> frame = [] {
    std::array<Outline, 5> outlines{};
    for (int k = 0; k < 5; ++k) {
        const int v = 2 - k;
        const int away = v < 0 ? -v : v;  // std::abs is not constexpr before C++23
        outlines[static_cast<std::size_t>(k)] = {3 - v, 3 - v, 98 + v, 196 + v, 25 - 3 * away};
    }
    return outlines;
}();

struct Decoration {
    const char* name;  // the picture, without player or shade digit
    int x, y;
};

constexpr std::array<Decoration, 11> pile = {{
    {"pawn", 74, 90},
    {"rook", 60, 91},
    {"knight", 46, 93},
    {"bishop", 32, 97},
    {"queen", 18, 102},
    {"king", 4, 111},
    {"pawn", 75, 158},
    {"knight", 59, 148},
    {"bishop", 45, 139},
    {"rook", 27, 133},
    {"pawn", 11, 125},
}};

// Texts printed over the pile, at text cells (row, column), both from 1.
struct Text {
    const char* text;
    int row, column;
};

constexpr Text ymText{"YM", 16, 8};
constexpr Text chessText{"Chess", 22, 3};

}  // namespace panel
