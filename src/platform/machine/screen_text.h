// Reading text back from the screen's pixels.
#pragma once

#include <string>
#include <vector>

// The character of text cell (row 1..25, column 1..40): a cell that is
// exactly one glyph of the font in one colour on colour 0 gives that
// character, an all-0 cell a blank, anything else '?'.
char textCellCharacter(int row, int column);
// The 25 rows of 40 characters.
std::vector<std::string> screenTextRows();
