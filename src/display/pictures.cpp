// Square pictures. Each picture comes from a description (NAME.tpc: five
// numbers that size the buffer) and the picture file (NAME.PIC); both are
// read once and kept, since the files do not change during play.
#include "display/pictures.h"

#include <array>
#include <cmath>
#include <map>

#include "display/display_state.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

const std::array<const char*, 14> pictureNames = {
    "bsq",     "wsq",   "pawn2", "pawn1", "knight2", "knight1", "bishop2",
    "bishop1", "rook2", "rook1", "king2", "king1",   "queen2",  "queen1",
};

// A buffer larger than one 64 KiB segment of 4-byte elements is no picture.
constexpr double largestBuffer = 16384;

void readPictureDescription()
{
    constexpr int channel = 1;
    const std::string name = display.pictureName + ".tpc";
    openTextFile(channel, currentDirectory() + "\\" + name);
    for (double& number : display.pictureSpec)
        number = readNumber(channel);
    closeFiles();
}

int bufferElements()
{
    const auto& d = display.pictureSpec;  // the description's five numbers
    const double elements = (d[2] - d[1]) * (d[4] - d[3]);
    const std::string name = display.pictureName + ".tpc";
    if (!std::isfinite(elements) || elements < 0 || elements > largestBuffer)
        fatalError("Subscript out of range", name);
    return wholeNumber(elements, name);
}

}  // namespace

void namePicture()
{
    const PieceCode code = rules.board(display.drawRow, display.drawCol);
    if (code >= piece::darkSquare && code <= piece::last)
        display.pictureName = pictureNames[code];
    if (rules.chosenName.size() < 8)
        rules.chosenName.resize(8, ' ');
}

void nameChosenPicture()
{
    namePicture();
    if (!display.pictureName.empty()) {
        rules.chosenName = display.pictureName.substr(0, display.pictureName.size() - 1);
        // The picture's last character, its player's digit ("q" of "bsq" names none).
        const char digit = display.pictureName.back();
        rules.chosenOwner = digit == '1'   ? std::optional(Player::one)
                            : digit == '2' ? std::optional(Player::two)
                                           : std::nullopt;
    }
    if (rules.chosenName.size() < 8)
        rules.chosenName.resize(8, ' ');
}

namespace {

// The picture named, from those kept when `kept` is one of them.
void loadPictureFrom(std::map<std::string, LoadedPicture>::const_iterator kept)
{
    closeFiles();
    if (kept != display.loadedPictures.end()) {
        display.pictureSpec = kept->second.description;
        display.pictureBuffer = kept->second.buffer;
        return;
    }
    readPictureDescription();
    display.pictureBuffer.assign(4 * static_cast<std::size_t>(bufferElements()), 0);
    readPictureFile(display.pictureName + ".PIC", display.pictureBuffer);
    closeFiles();
    display.loadedPictures[display.pictureName] = {display.pictureSpec, display.pictureBuffer};
}

}  // namespace

void loadPicture() { loadPictureFrom(display.loadedPictures.find(display.pictureName)); }

namespace {

// Every board code and shade comes from the setup file; one that names no
// picture leaves a file name nobody supplies, and the file missing is
// reported with the value to mend there.
void reportUnnamedPicture(PieceCode code, int shade)
{
    const std::string name = display.pictureName + ".tpc";
    if (fileExists(currentDirectory() + "\\" + name))
        return;
    const std::string where = " for row " + std::to_string(display.drawRow) + ", column " +
                              std::to_string(display.drawCol) +
                              " (from 0 at the top left) in chessdat.dat names no picture";
    if (code < piece::darkSquare || code > piece::last)
        fatalError("File not found", name + ": the start value " + std::to_string(code) + where);
    if (isPiece(code) && shade != 0 && shade != 1)
        fatalError("File not found", name + ": the shade value " + std::to_string(shade) + where);
}

}  // namespace

void drawSquare()
{
    display.pictureName = "";
    namePicture();
    const PieceCode code = rules.board(display.drawRow, display.drawCol);
    const int shade = rules.shadeGrid[display.drawRow][display.drawCol];
    if (isPiece(code)) {
        if (shade == 1)
            display.pictureName += "1";
        else if (shade == 0)
            display.pictureName += "0";
    }
    const auto kept = display.loadedPictures.find(display.pictureName);
    if (kept == display.loadedPictures.end())
        reportUnnamedPicture(code, shade);
    loadPictureFrom(kept);
    putPicture(display.squareSize * display.drawCol + display.boardLeft,
               display.squareSize * display.drawRow + display.boardTop, display.pictureBuffer);
}

void drawBoard()
{
    for (display.drawCol = 0; display.drawCol <= 7; ++display.drawCol)
        for (display.drawRow = 0; display.drawRow <= 7; ++display.drawRow) {
            display.pictureName = "";
            drawSquare();
        }
}
