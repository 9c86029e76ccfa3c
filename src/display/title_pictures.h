// The GIF title pictures shown at start-up.
#pragma once

#include <string>

// Loads the global colour table of name + ".gif" into the palette and draws its
// first image shifted by the offsets, leaving out the pixels of skipColour
// (-1: none). Every failure ends the program.
void showTitlePicture(const std::string& name, int xOffset, int yOffset, int skipColour);
