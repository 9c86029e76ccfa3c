// Reading the setup file: 12 text items, 64 shades, 64 pairs of board and
// start values, row by row from the top left; and the refusal of a start
// from which no game could go on.
#include "rules/setup_file.h"

#include "platform/platform.h"
#include "rules/board.h"

namespace {

constexpr const char* fileName = "chessdat.dat";

// What makes the start position unplayable, or "": a code outside 0..13, not
// exactly one king a side, or player 2 (not to move) in check, which would
// take back every move of player 1.
std::string startFault(const Grid8& start)
{
    int kings1 = 0, kings2 = 0;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const int code = start[row][col];
            if (code < piece::darkSquare || code > piece::last)
                return "the start value " + std::to_string(code) + " of row " +
                       std::to_string(row) + ", column " + std::to_string(col) +
                       " is no square or piece (0 to 13)";
            kings1 += code == piece::king1;
            kings2 += code == piece::king2;
        }
    if (kings1 != 1 || kings2 != 1)
        return "the start has " + std::to_string(kings1) + " kings of player 1 and " +
               std::to_string(kings2) + " of player 2, not one each";
    if (chess::inCheck(positionOfGrid(start, Player::one), colorOf(Player::two)))
        return "player 2's king is in check at the start, with player 1 to move";
    return "";
}

}  // namespace

void readSetupFile()
{
    constexpr int channel = 2;
    openTextFile(channel, currentDirectory() + "\\" + fileName);
    for (int slot = 2; slot <= 13; ++slot)
        rules.pieceNameTable[slot] = readTextItem(channel);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            rules.shadeGrid[row][col] = wholeNumber(readNumber(channel), fileName);
    // The first value of each pair, the board before the first game, gives
    // way at once to the start value: a new game begins from the start.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            wholeNumber(readNumber(channel), fileName);
            rules.startGrid[row][col] = wholeNumber(readNumber(channel), fileName);
        }
    closeFiles();
    if (const std::string fault = startFault(rules.startGrid); !fault.empty())
        fatalError("Unplayable start position, " + fault, fileName);
}
