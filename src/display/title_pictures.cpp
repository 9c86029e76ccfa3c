// The GIF title pictures: the file's header, its global colour table loaded
// into the palette, extension blocks skipped, and the first image decoded
// onto the screen.
#include "display/title_pictures.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/gif_decoder.h"
#include "platform/platform.h"
#include "shared/ports.h"

namespace {

constexpr int channel = 1;
constexpr int imageSeparator = 0x2C;       // ','
constexpr int extensionIntroducer = 0x21;  // '!'
constexpr int largestCodeSize = 11;        // its clear code must leave room in the 12-bit table

using port::dacData, port::dacReadIndex, port::dacWriteIndex;

int readByte() { return readBytes(channel, 1)[0]; }

// The reader's own failures: the message on the screen, then the end.
[[noreturn]] void stop(std::string_view message, const std::string& fileName)
{
    printText(message, true);
    fatalError(message, fileName);
}

}  // namespace

void showTitlePicture(const std::string& name, int xOffset, int yOffset, int skipColour)
{
    std::string fileName = name;
    if (fileName.find('.') == std::string::npos)
        fileName += ".gif";
    // On the game's own file system ".GIF" and ".gif" name one file; here the
    // file lookup ignores letter case when the exact name is absent. A missing
    // picture is named as the file to supply.
    if (!fileExists(currentDirectory() + "\\" + fileName))
        fatalError("File not found", fileName);
    openTextFile(channel, currentDirectory() + "\\" + name + ".GIF");
    closeFile(channel);
    openRawFile(channel, currentDirectory() + "\\" + fileName);

    readBytes(channel, 6);  // the signature: GIF87a, GIF89a or anything else
    readWord(channel);      // logical screen width and height, not used
    readWord(channel);
    const int flags = readByte();
    const bool hasColourTable = (flags & 0x80) != 0;
    const int colours = 1 << ((flags & 7) + 1);
    readByte();           // background colour, not used
    if (readByte() != 0)  // pixel aspect ratio
        stop("Bad screen descriptor.", fileName);
    std::vector<std::uint8_t> colourTable;
    if (hasColourTable)
        colourTable = readBytes(channel, 3 * colours);

    for (int block = readByte(); block != imageSeparator; block = readByte()) {
        if (block != extensionIntroducer)  // the trailer too: there must be an image
            stop("Unknown extension type.", fileName);
        readByte();  // the extension's label: every kind is skipped
        for (int size = readByte(); size != 0; size = readByte())
            readBytes(channel, size);
    }

    GifImage image;
    image.left = readWord(channel);
    image.top = readWord(channel);
    image.width = readWord(channel);
    image.height = readWord(channel);
    const int imageFlags = readByte();
    if ((imageFlags & 0x80) != 0)
        stop("Can't handle local colormaps.", fileName);
    image.interlaced = (imageFlags & 0x40) != 0;
    image.codeSize = readByte();
    if (image.codeSize > largestCodeSize)
        fatalError("Illegal function call", fileName);

    setGraphicsMode();
    if (hasColourTable) {
        // Entries 0..colours-1 take the table's colours, cut to the DAC's 6 bits.
        writePort(dacReadIndex, 0);
        writePort(dacWriteIndex, 0);
        for (const std::uint8_t component : colourTable)
            writePort(dacData, component / 4);
    }

    decodeGifImage(channel, fileName, image, {xOffset, yOffset, skipColour});
    closeFile(channel);
}
