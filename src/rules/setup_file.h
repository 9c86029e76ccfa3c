// Reading the setup file "chessdat.dat": piece names, square shades and the
// start position.
#pragma once

void readSetupFile();
