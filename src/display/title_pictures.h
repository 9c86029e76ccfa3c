// The GIF title pictures shown at start-up.
#pragma once

#include <string>

void showTitlePicture(const std::string& name, int xOffset, int yOffset, int skipColour);
