// The soundness of the game state, checked in one place: by the tests, the
// soak, and after every pass of the main loop in debug and sanitizer builds.
#pragma once

#include <string>

// "" when the state is sound; otherwise what is wrong, for a report. Sound
// means: exactly one king per side, every empty cell holds its own shade, no
// code outside 0..13, no side with more pieces of a kind than promotion to a
// queen allows from the start position, the player to move "1" or "2", and
// the squares of the current move on the board.
std::string invariantFault();
