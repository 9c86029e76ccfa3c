// Square pictures: naming a square's picture, loading a picture by name, and
// drawing one square or the whole board.
#pragma once

void namePicture();
// The working cell's picture named as that of a choose: the chosen piece's
// name and its player digit are kept for the status panel and the place.
void nameChosenPicture();
void loadPicture();
void drawSquare();
void drawBoard();
