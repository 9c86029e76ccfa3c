// Square pictures: naming a square's picture, loading a picture by name, and
// drawing one square or the whole board.
#pragma once

void namePicture();
void loadPicture();
void drawSquare();
void drawBoard();
