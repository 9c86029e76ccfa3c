// The soundness of the game state, checked in one place: by the tests, the
// soak, and after every pass of the main loop in debug and sanitizer builds.
#pragma once

#include <string>

// "" when the state is sound; otherwise what is wrong, for a report. Sound
// means: the position's parts agree (the chess core's check), exactly one
// king per side, no side with more pieces of a kind than promotion to a
// queen allows from the start position, and the squares of the current move
// and of the choice on the board.
std::string invariantFault();
