// Reading the setup file: 12 text items, 64 shades, 64 pairs of board and
// start values, row by row from the top left.
#include "rules/setup_file.h"

#include "platform/platform.h"
#include "rules/board.h"

void readSetupFile()
{
    constexpr int channel = 2;
    openTextFile(channel, currentDirectory() + "\\chessdat.dat");
    for (int slot = 2; slot <= 13; ++slot)
        rules.pieceNameTable[slot] = readTextItem(channel);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            rules.shadeGrid[row][col] = wholeNumber(readNumber(channel), "chessdat.dat");
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            rules.board(row, col) = wholeNumber(readNumber(channel), "chessdat.dat");
            rules.startGrid[row][col] = wholeNumber(readNumber(channel), "chessdat.dat");
        }
    closeFiles();
}
