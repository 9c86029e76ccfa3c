// Where the board and the left panel sit on the 320 x 200 screen. The game
// places them with these numbers; the script reader of the headless host
// aims its clicks with them, the picture tool draws the panel for them.
#pragma once

namespace boardPlace {

constexpr int squareSize = 20;  // a square's side in pixels
constexpr int panelWidth = 90;  // the left panel, which the sliding board stops beside
// The board is first drawn in the middle of the screen, then slides right
// until its left edge passes the probe column beside the panel.
constexpr int firstLeft = (320 - 8 * squareSize) / 2;
constexpr int top = (200 - 8 * squareSize) / 2;
constexpr int slideStopX = (320 - panelWidth - 8 * squareSize) / 2 + panelWidth + 5;
constexpr int leftInPlay = slideStopX + 1;  // x of column 0 during play
static_assert(leftInPlay == 131 && top == 20);

}  // namespace boardPlace
