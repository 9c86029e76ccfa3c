// Square pictures. Each picture comes from a description (NAME.tpc: five
// numbers that size the buffer) and the picture file (NAME.PIC); both are
// read once and kept, since the files do not change during play.
#include "display/pictures.h"

#include <array>
#include <cmath>

#include "platform/platform.h"
#include "rules/board.h"

namespace {

const std::array<const char*, 14> pictureNames = {
    "bsq",   "wsq",   "pawn2", "pawn1", "knight2", "knight1", "bishop2",
    "bishop1", "rook2", "rook1", "king2", "king1",   "queen2",  "queen1",
};

// A buffer larger than one 64 KiB segment of 4-byte elements is no picture.
constexpr double largestBuffer = 16384;

void readPictureDescription()
{
    constexpr int channel = 1;
    const std::string name = state.pictureName + ".tpc";
    openTextFile(channel, currentDirectory() + "\\" + name);
    for (double& number : state.pictureSpec)
        number = readNumber(channel);
    closeFiles();
}

int bufferElements()
{
    const auto& d = state.pictureSpec;  // the description's five numbers
    const double elements = (d[2] - d[1]) * (d[4] - d[3]);
    const std::string name = state.pictureName + ".tpc";
    if (!std::isfinite(elements) || elements < 0 || elements > largestBuffer)
        fatalError("Subscript out of range", name);
    return wholeNumber(elements, name);
}

}  // namespace

void namePicture()
{
    const PieceCode code = state.board(state.drawRow, state.drawCol);
    if (code >= 0 && code <= 13)
        state.pictureName = pictureNames[code];
    if (state.commandText == "choose" && !state.pictureName.empty()) {
        state.chosenName = state.pictureName.substr(0, state.pictureName.size() - 1);
        state.chosenOwner = state.pictureName.substr(state.pictureName.size() - 1);
    }
    if (state.chosenName.size() < 8)
        state.chosenName.resize(8, ' ');
}

void loadPicture()
{
    closeFiles();
    if (const auto kept = state.loadedPictures.find(state.pictureName);
        kept != state.loadedPictures.end()) {
        state.pictureSpec = kept->second.description;
        state.pictureBuffer = kept->second.buffer;
        return;
    }
    readPictureDescription();
    state.pictureBuffer.assign(4 * static_cast<std::size_t>(bufferElements()), 0);
    readPictureFile(state.pictureName + ".PIC", state.pictureBuffer);
    closeFiles();
    state.loadedPictures[state.pictureName] = {state.pictureSpec, state.pictureBuffer};
}

void drawSquare()
{
    state.pictureName = "";
    namePicture();
    if (state.board(state.drawRow, state.drawCol) > 1) {
        const int shade = state.shadeGrid[state.drawRow][state.drawCol];
        if (shade == 1)
            state.pictureName += "1";
        else if (shade == 0)
            state.pictureName += "0";
    }
    loadPicture();
    putPicture(state.squareSize * state.drawCol + state.boardLeft,
               state.squareSize * state.drawRow + state.boardTop, state.pictureBuffer);
}

void drawBoard()
{
    for (state.drawCol = 0; state.drawCol <= 7; ++state.drawCol)
        for (state.drawRow = 0; state.drawRow <= 7; ++state.drawRow) {
            state.pictureName = "";
            drawSquare();
        }
}
