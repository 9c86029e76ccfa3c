// The picture check at start, through the game's own file reader.
#include "platform/machine/picture_check.h"

#include <cctype>
#include <set>
#include <string>

#include "platform/platform.h"

namespace {

// Gathers picture names from chessdat.dat into a set, then opens and reads the description and
// picture of each. What is read is thrown away, for only a failure matters. All the text files
// share one channel, so each is closed before the next opens.
constexpr int channel = 1;
constexpr int pieceNames = 12;
constexpr int descriptionNumbers = 5;
constexpr std::size_t largestPicture = 4 + 320 * 200;

void checkPicture(const std::string& name)
{
    openTextFile(channel, currentDirectory() + "\\" + name + ".tpc");
    for (int i = 0; i < descriptionNumbers; ++i)
        readNumber(channel);
    closeFile(channel);
    StoredPicture buffer(largestPicture);
    readPictureFile(currentDirectory() + "\\" + name + ".PIC", buffer);
}

}  // namespace

void checkSetupPictures()
{
    openTextFile(channel, currentDirectory() + "\\chessdat.dat");
    std::set<std::string> names = {"bsq", "wsq"};
    for (int i = 0; i < pieceNames; ++i) {
        std::string name = readTextItem(channel);
        names.insert(name + "0");
        names.insert(name + "1");
        // A name "ab1" adds "ab10", "ab11" and "ab"; one made only of digits adds no bare name.
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
        if (!name.empty())
            names.insert(name);
    }
    closeFile(channel);
    for (const std::string& name : names)
        checkPicture(name);
}
