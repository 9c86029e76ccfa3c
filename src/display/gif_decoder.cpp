// The LZW decoder of the GIF title pictures: the sub-block reader, the bit
// reader, the string tables and the row order, drawing as it decodes.
#include "display/gif_decoder.h"

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int tableSize = 4096;  // codes are at most 12 bits wide
constexpr int maxCodeBits = 12;
constexpr int lastImageRow = 199;
constexpr int passCount = 4;  // of an interlaced image
constexpr int passStart[passCount] = {0, 4, 2, 1};
constexpr int passStep[passCount] = {8, 8, 4, 2};

class Decoder {
  public:
    Decoder(int channel, const std::string& fileName, const GifImage& image,
            const GifPlacement& placement)
        : channel(channel), fileName(fileName), image(image), placement(placement),
          clearCode(1 << image.codeSize), endCode(clearCode + 1), firstFree(clearCode + 2),
          xEnd(image.left + image.width), yEnd(image.top + image.height), x(image.left),
          y(image.top)
    {
        resetCodes();
    }

    void run()
    {
        // The stream's first code, like the code after a clear code, is one
        // pixel of its own and adds no table entry.
        bool fresh = true;
        for (;;) {
            const int code = readCode();
            if (code == endCode)
                return;
            if (code == clearCode) {
                resetCodes();
                fresh = true;
                continue;
            }
            if (fresh) {
                oldCode = firstPixel = code;
                putPixel(code);
                fresh = false;
            } else {
                // A code beyond the next free entry can only come from a damaged
                // stream: the picture ends there and what is drawn stays.
                if (code > nextFree)
                    return;
                if (!putString(code))
                    return;
                addEntry();
                oldCode = code;
            }
            if (finished)
                return;
        }
    }

  private:
    void resetCodes()
    {
        nextFree = firstFree;
        codeBits = image.codeSize + 1;
        codeMask = (1 << codeBits) - 1;
    }

    // The next byte of the data sub-blocks.
    int nextDataByte()
    {
        if (blockPos >= block.size()) {
            const int size = readBytes(channel, 1)[0];
            if (size == 0)  // the block terminator: the data ended before its end code
                fatalError("Illegal function call", fileName);
            block = readBytes(channel, size);
            blockPos = 0;
        }
        return block[blockPos++];
    }

    // Codes are packed from the lowest bit of each byte up.
    int readCode()
    {
        if (bitsLeft == 0) {
            lastByte = static_cast<std::uint32_t>(nextDataByte());
            bitsLeft = 8;
        }
        std::uint32_t value = lastByte >> (8 - bitsLeft);
        while (bitsLeft < codeBits) {
            lastByte = static_cast<std::uint32_t>(nextDataByte());
            value |= lastByte << bitsLeft;
            bitsLeft += 8;
        }
        bitsLeft -= codeBits;
        return static_cast<int>(value & static_cast<std::uint32_t>(codeMask));
    }

    // The pixels of the string of code, first pixel first. False when the
    // string does not fit the pixel stack, which only table links that loop
    // (a damaged stream) can make: the picture ends there.
    bool putString(int code)
    {
        int stackTop = 0;
        int current = code;
        if (code == nextFree) {  // the previous string and its own first pixel
            current = oldCode;
            pixelStack[stackTop++] = static_cast<std::uint16_t>(firstPixel);
        }
        while (current >= firstFree) {
            if (stackTop == tableSize)
                return false;
            pixelStack[stackTop++] = suffixTable[current];
            current = prefixTable[current];
        }
        firstPixel = current;
        putPixel(firstPixel);
        while (stackTop > 0)
            putPixel(pixelStack[--stackTop]);
        return true;
    }

    // Once the table is full, no entries are added and codes stay 12 bits
    // wide until a clear code.
    void addEntry()
    {
        if (nextFree >= tableSize)
            return;
        prefixTable[nextFree] = static_cast<std::uint16_t>(oldCode);
        suffixTable[nextFree] = static_cast<std::uint16_t>(firstPixel);
        ++nextFree;
        if (nextFree > codeMask && codeBits < maxCodeBits) {
            ++codeBits;
            codeMask = 2 * codeMask + 1;
        }
    }

    void putPixel(int pixel)
    {
        // An interlaced picture has no rows after its last pass, though the
        // string that finished it may go on.
        if (finished && image.interlaced)
            return;
        const int sx = placement.xOffset + x;
        const int sy = placement.yOffset + y;
        if (sx >= 0 && sx < screenWidth && sy >= 0 && sy < screenHeight &&
            pixel != placement.skipColour)
            setPixel(screenWidth * sy + sx, pixel & 0xFF);
        if (++x >= xEnd)
            nextRow();
    }

    // An interlaced image comes in four passes: every 8th row from the top,
    // every 8th from the 4th, every 4th from the 2nd, every 2nd from the 1st.
    // A pass that would start below the image is skipped, and the picture is
    // finished with its last pass. A sequential picture is finished once its
    // row passes the screen's last.
    void nextRow()
    {
        x = image.left;
        if (!image.interlaced) {
            if (++y > lastImageRow)
                finished = true;
            return;
        }
        y += rowStep;
        while (y >= yEnd) {
            if (++pass >= passCount) {
                finished = true;
                return;
            }
            y = image.top + passStart[pass];
            rowStep = passStep[pass];
        }
    }

    const int channel;
    const std::string& fileName;
    const GifImage& image;
    const GifPlacement& placement;

    // Sub-block reader
    std::vector<std::uint8_t> block;
    std::size_t blockPos = 0;

    // Bit reader: the data byte read last and how many of its high bits are
    // not consumed yet.
    std::uint32_t lastByte = 0;
    int bitsLeft = 0;

    // Code state
    const int clearCode;
    const int endCode;
    const int firstFree;
    int nextFree = 0;
    int codeBits = 0;
    int codeMask = 0;
    int oldCode = 0;
    int firstPixel = 0;
    // For a code from firstFree on: the code of its string without the last
    // pixel, and that last pixel. Each table is an allocation of its own, so
    // that a sanitizer sees any index past its end.
    std::vector<std::uint16_t> prefixTable = std::vector<std::uint16_t>(tableSize);
    std::vector<std::uint16_t> suffixTable = std::vector<std::uint16_t>(tableSize);
    std::vector<std::uint16_t> pixelStack =
        std::vector<std::uint16_t>(tableSize);  // one string, last pixel first

    // Drawing state, in image coordinates
    const int xEnd;
    const int yEnd;
    int x;
    int y;
    int pass = 0;
    int rowStep = 8;
    bool finished = false;
};

}  // namespace

void decodeGifImage(int channel, const std::string& fileName, const GifImage& image,
                    const GifPlacement& placement)
{
    Decoder(channel, fileName, image, placement).run();
}
