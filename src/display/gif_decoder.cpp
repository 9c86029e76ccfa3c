// The LZW decoder of the GIF title pictures: the sub-block reader, the bit
// reader, the string tables and the row order. Pixels are gathered a row at a
// time and drawn when the row is complete (or the picture ends), which draws
// the same screen as drawing each pixel at once, since nothing reads the
// screen meanwhile.
#include "display/gif_decoder.h"

#include <algorithm>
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
          // A picture 0 pixels wide still puts each pixel, one a row, at its left.
          rowWidth(std::max(1, image.width)), yEnd(image.top + image.height), y(image.top),
          row(static_cast<std::size_t>(rowWidth))
    {
    }

    // The codes, read and decoded in one loop whose state stays in locals.
    void run()
    {
        const int codeSize = image.codeSize;
        const int clearCode = 1 << codeSize;
        const int endCode = clearCode + 1;
        const int firstFree = clearCode + 2;
        int nextFree = firstFree;
        int codeBits = codeSize + 1;
        int codeMask = (1 << codeBits) - 1;
        int oldCode = 0;
        int firstPixel = 0;
        // The stream's first code, like the code after a clear code, is one
        // pixel of its own and adds no table entry.
        bool fresh = true;
        // Until a clear code, whether every entry's string ends in a pixel
        // code, so that its length is known: a code after a clear code that
        // is no pixel (a damaged stream) makes strings whose links only the
        // walk through the table can tell.
        bool regular = true;

        // Bit reader: the data byte read last and how many of its high bits
        // are not consumed yet. Codes are packed from the lowest bit up.
        std::uint32_t lastByte = 0;
        int bitsLeft = 0;
        const auto nextByte = [&]() -> std::uint32_t {
            if (blockPos == blockEnd)
                readSubBlock();
            return *blockPos++;
        };
        const auto readCode = [&]() {
            if (bitsLeft == 0) {
                lastByte = nextByte();
                bitsLeft = 8;
            }
            std::uint32_t value = lastByte >> (8 - bitsLeft);
            while (bitsLeft < codeBits) {
                lastByte = nextByte();
                value |= lastByte << bitsLeft;
                bitsLeft += 8;
            }
            bitsLeft -= codeBits;
            return static_cast<int>(value & static_cast<std::uint32_t>(codeMask));
        };

        std::uint16_t* const prefix = prefixTable.data();
        std::uint16_t* const suffix = suffixTable.data();
        std::uint16_t* const stack = pixelStack.data();
        std::uint16_t* const length = stringLength.data();
        std::uint16_t* const pixels = row.data();
        // A string's length: 1 for a pixel code, else as its entry records.
        const auto lengthOf = [&](int code) { return code < firstFree ? 1 : int{length[code]}; };
        // The length of the latest string put.
        int lastLength = 0;
        // Once the table is full, no entries are added and codes stay 12 bits
        // wide until a clear code. The entry of `code` is the string of
        // `previous` and the first pixel of the string just put (`count` pixels).
        const auto addEntry = [&](int previous, int code, int count) {
            if (nextFree < tableSize) {
                prefix[nextFree] = static_cast<std::uint16_t>(previous);
                suffix[nextFree] = static_cast<std::uint16_t>(firstPixel);
                length[nextFree] = static_cast<std::uint16_t>(lastLength + 1);
                ++nextFree;
                if (nextFree > codeMask && codeBits < maxCodeBits) {
                    ++codeBits;
                    codeMask = 2 * codeMask + 1;
                }
            }
            oldCode = code;
            lastLength = count;
        };
        int col = 0;
        const auto put = [&](int pixel) {
            if (done)
                return;
            pixels[col] = static_cast<std::uint16_t>(pixel);
            if (++col == rowWidth) {
                drawRow(col);
                col = 0;
                nextRow();
            }
        };

        for (;;) {
            const int code = readCode();
            if (code == endCode)
                break;
            if (code == clearCode) {
                nextFree = firstFree;
                codeBits = codeSize + 1;
                codeMask = (1 << codeBits) - 1;
                fresh = true;
                regular = true;
                continue;
            }
            if (fresh) {
                oldCode = firstPixel = code;
                lastLength = 1;
                put(code);
                fresh = false;
                regular = regular && code < clearCode;
            } else {
                // A code beyond the next free entry can only come from a
                // damaged stream: the picture ends there and what is drawn stays.
                if (code > nextFree)
                    break;
                const int count = code == nextFree ? lastLength + 1 : lengthOf(code);
                if (regular && !done && col + count <= rowWidth) {
                    // The string fits the row: written from its last pixel back.
                    std::uint16_t* at = pixels + col + count - 1;
                    int current = code;
                    if (code == nextFree) {
                        *at-- = static_cast<std::uint16_t>(firstPixel);
                        current = oldCode;
                    }
                    while (current >= firstFree) {
                        *at-- = suffix[current];
                        current = prefix[current];
                    }
                    *at = static_cast<std::uint16_t>(current);
                    firstPixel = current;
                    col += count;
                    if (col == rowWidth) {
                        drawRow(col);
                        col = 0;
                        nextRow();
                    }
                    addEntry(oldCode, code, count);
                    if (finished)
                        break;
                    continue;
                }
                int top = 0;
                int current = code;
                if (code == nextFree) {  // the previous string and its own first pixel
                    current = oldCode;
                    stack[top++] = static_cast<std::uint16_t>(firstPixel);
                }
                // Only table links that loop (a damaged stream) make a string
                // longer than the stack: the picture ends there.
                bool looped = false;
                while (current >= firstFree) {
                    if (top == tableSize) {
                        looped = true;
                        break;
                    }
                    stack[top++] = suffix[current];
                    current = prefix[current];
                }
                if (looped)
                    break;
                firstPixel = current;
                const int stringPut = top + 1;
                put(firstPixel);
                while (top > 0)
                    put(stack[--top]);
                addEntry(oldCode, code, stringPut);
            }
            if (finished)
                break;
        }
        if (col > 0 && !done)
            drawRow(col);
    }

private:
    // The next data sub-block. A block terminator here means the data ended
    // before its end code.
    void readSubBlock()
    {
        const int size = readBytes(channel, 1)[0];
        if (size == 0)
            fatalError("Illegal function call", fileName);
        block = readBytes(channel, size);
        blockPos = block.data();
        blockEnd = blockPos + block.size();
    }

    // The first `count` pixels of the current row, shifted by the offsets;
    // those off the screen and those of the skipped colour are left out.
    void drawRow(int count)
    {
        const int sy = placement.yOffset + y;
        if (sy < 0 || sy >= screenHeight)
            return;
        const int sx = placement.xOffset + image.left;
        const int last = std::min(count, screenWidth - sx);
        const int skip = placement.skipColour;
        for (int i = std::max(0, -sx); i < last;) {
            while (i < last && row[static_cast<std::size_t>(i)] == skip)
                ++i;
            const int start = i;
            for (; i < last && row[static_cast<std::size_t>(i)] != skip; ++i)
                line[static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(row[static_cast<std::size_t>(i)] & 0xFF);
            if (i > start)
                setPixels(screenWidth * sy + sx + start, line.data() + start, i - start);
        }
    }

    // An interlaced image comes in four passes: every 8th row from the top,
    // every 8th from the 4th, every 4th from the 2nd, every 2nd from the 1st.
    // A pass that would start below the image is skipped, and the picture is
    // finished with its last pass, after which nothing more is drawn even
    // when the string that finished it goes on. A sequential picture is
    // finished once its row passes the screen's last.
    void nextRow()
    {
        if (!image.interlaced) {
            if (++y > lastImageRow)
                finished = true;
            return;
        }
        y += rowStep;
        while (y >= yEnd) {
            if (++pass >= passCount) {
                finished = done = true;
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
    const std::uint8_t* blockPos = nullptr;
    const std::uint8_t* blockEnd = nullptr;

    // For a code from firstFree on: the code of its string without the last
    // pixel, and that last pixel. Each table is an allocation of its own, so
    // that a sanitizer sees any index past its end.
    std::vector<std::uint16_t> prefixTable = std::vector<std::uint16_t>(tableSize);
    std::vector<std::uint16_t> suffixTable = std::vector<std::uint16_t>(tableSize);
    std::vector<std::uint16_t> pixelStack =
        std::vector<std::uint16_t>(tableSize);  // one string, last pixel first
    // For a code from firstFree on, while the stream is regular: the length of its string.
    std::vector<std::uint16_t> stringLength = std::vector<std::uint16_t>(tableSize);

    // Drawing state: the row being gathered, in image coordinates
    const int rowWidth;
    const int yEnd;
    int y;
    int pass = 0;
    int rowStep = 8;
    bool finished = false;
    bool done = false;  // an interlaced picture past its last pass
    std::vector<std::uint16_t> row;
    std::vector<std::uint8_t> line = std::vector<std::uint8_t>(row.size());  // its colours
};

}  // namespace

void decodeGifImage(int channel, const std::string& fileName, const GifImage& image,
                    const GifPlacement& placement)
{
    Decoder(channel, fileName, image, placement).run();
}
