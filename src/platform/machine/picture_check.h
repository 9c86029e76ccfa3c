// Every picture the setup file names, checked before the first title is
// shown, so that a missing or broken one ends the program at its start and
// not in the middle of a game.
#pragma once

// The setup file's twelve piece names, each with its shade digit 0 and 1
// (the squares), without its player digit (the left panel's pieces), and the
// empty squares "bsq" and "wsq": each description (.tpc, five numbers) and
// picture file (.PIC) read as the game reads them. The first that cannot be
// read ends the program with the message naming its file.
void checkSetupPictures();
