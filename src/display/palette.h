// The palette the game is drawn in.
#pragma once

void setStartupPalette();
