// The LZW decoder of the GIF title pictures: the sub-block reader, the bit
// reader, the string tables and the row order.
//
// The decoded pixels go, in the order the stream gives them, into one buffer,
// and each row is drawn from it once it is complete (or the picture ends),
// which draws the same screen as drawing each pixel at once, since nothing
// reads the screen meanwhile. The buffer keeps what was decoded since the
// last clear code, so that a table entry's string can be copied from where it
// was decoded before instead of being walked link by link through the
// tables: the entry made after a string is that string and the pixel after
// it, which is where the string was put. Each entry also keeps the first
// four pixels of its string, so that a short string, the most common kind,
// is put without reading back pixels just written.
#include "display/gif_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int tableSize = 4096;  // codes are at most 12 bits wide
constexpr int maxCodeBits = 12;
constexpr int lastImageRow = 199;
constexpr int passCount = 4;  // of an interlaced image
constexpr int passStart[passCount] = {0, 4, 2, 1};
constexpr int passStep[passCount] = {8, 8, 4, 2};

using Pixel = std::uint16_t;  // a pixel code, or any code after a damaged clear

// A table entry's string while the stream is regular: its first pixels, as
// many as a head holds, lowest first, and its length in the top 16 bits.
using Head = std::uint64_t;
constexpr int headPixels = 3;
constexpr int lengthShift = 16 * headPixels;
constexpr Head pixelsOfHead = (Head{1} << lengthShift) - 1;
constexpr int controlLength = 0xFFFF;  // of the clear and end codes

// Strings are copied in pieces of this many pixels, so the buffer has as many
// spare pixels after the end of every string put.
constexpr int copyPiece = 4;
// The longest string: the stack of pixels of a walk through the table and the
// first pixel, with room for the last piece of the copy.
constexpr std::size_t stringRoom = tableSize + 1 + copyPiece;

// `count` pixels (at least one) from `from` to `to`, in pieces: what a piece
// puts past `count` is overwritten later. A piece is read whole before it is
// written, so the source may end where the target begins.
inline void copyString(Pixel* to, const Pixel* from, int count)
{
    do {
        Pixel piece[copyPiece];
        std::memcpy(piece, from, sizeof piece);
        std::memcpy(to, piece, sizeof piece);
        to += copyPiece;
        from += copyPiece;
        count -= copyPiece;
    } while (count > 0);
}

// The colours of `count` pixels: their low bytes. In pieces of a fixed
// size, which the compiler turns into a few vector instructions each.
inline void toColours(std::uint8_t* __restrict colours, const Pixel* __restrict row, int count)
{
    constexpr int piece = 16;
    int i = 0;
    for (; i + piece <= count; i += piece)
        for (int k = 0; k < piece; ++k)
            colours[i + k] = static_cast<std::uint8_t>(row[i + k] & 0xFF);
    for (; i < count; ++i)
        colours[i] = static_cast<std::uint8_t>(row[i] & 0xFF);
}

// The head's pixels put at `to`, and one pixel more of no meaning: the
// string's next pixel or one past its end, either put later.
inline void putHead(Pixel* to, Head head)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &head, sizeof head);
    } else {
        for (int i = 0; i <= headPixels; ++i)
            to[i] = static_cast<Pixel>(head >> (16 * i));
    }
}

// The head of a string of `length` pixels with `pixel` after them.
inline Head extendHead(Head head, int length, int pixel)
{
    head &= pixelsOfHead;
    if (length < headPixels)
        head |= static_cast<Head>(pixel) << (16 * length);
    return head | static_cast<Head>(length + 1) << lengthShift;
}

class Decoder {
public:
    Decoder(int channel, const std::string& fileName, const GifImage& image,
            const GifPlacement& placement)
        : channel(channel), fileName(fileName), image(image), placement(placement),
          // A picture 0 pixels wide still puts each pixel, one a row, at its left.
          rowWidth(std::max(1, image.width)), yEnd(image.top + image.height), y(image.top),
          clearCode(1 << image.codeSize),
          pixels(static_cast<std::size_t>(rowWidth) + (1 << 13) + 2 * stringRoom),
          line(static_cast<std::size_t>(rowWidth))
    {
        for (int code = 0; code < clearCode; ++code)
            heads[static_cast<std::size_t>(code)] = static_cast<Head>(code) | Head{1}
                                                                                  << lengthShift;
        // The clear and end codes have no string: a length no string has
        // sends them the slow way.
        heads[static_cast<std::size_t>(clearCode)] = Head{controlLength} << lengthShift;
        heads[static_cast<std::size_t>(clearCode) + 1] = Head{controlLength} << lengthShift;
    }

    // The codes, read and decoded in one loop whose state stays in locals.
    void run()
    {
        const int codeSize = image.codeSize;
        const int endCode = clearCode + 1;
        const int firstFree = clearCode + 2;
        int nextFree = firstFree;
        int codeBits = codeSize + 1;
        int codeMask = (1 << codeBits) - 1;
        int oldCode = 0;
        // The stream's first code, like the code after a clear code, is one
        // pixel of its own and adds no table entry.
        bool fresh = true;
        // Until a clear code, whether every entry's string ends in a pixel
        // code, so that it was put where the entry says: a code after a clear
        // code that is no pixel (a damaged stream) makes strings whose links
        // only the walk through the table can tell.
        bool regular = true;
        // Codes below this are copied from where their strings were put: the
        // entries so far while the stream is regular and not fresh, else none.
        int copyLimit = 0;
        // The latest string put: where in the buffer, its length and its
        // head, whose first pixel is the string's (firstPixel).
        std::size_t lastStart = 0;
        int lastLength = 0;
        Head lastHead = 0;
        // Bit reader: the bits read and not consumed yet, the lowest first.
        std::uint64_t bitBuffer = 0;
        int bitsLeft = 0;

        std::uint16_t* const prefix = prefixTable.data();
        std::uint16_t* const suffix = suffixTable.data();
        std::uint16_t* const stack = pixelStack.data();
        Head* const headOf = heads.data();
        std::uint32_t* const startOf = stringStart.data();
        // The buffer's state in locals, written back for the rare calls that
        // change it: where the next string goes, and the first position that
        // ends the row being gathered or leaves too little room for a string.
        Pixel* buffer = pixels.data();
        std::size_t pos = writePos;
        std::size_t rowEnd = rowStart + static_cast<std::size_t>(rowWidth);
        std::size_t limit = std::min(rowEnd, pixels.size() - stringRoom);

        for (;;) {
            if (bitsLeft < codeBits)
                fillBits(bitBuffer, bitsLeft, codeBits);
            const int code = static_cast<int>(bitBuffer & static_cast<std::uint64_t>(codeMask));
            bitBuffer >>= codeBits;
            bitsLeft -= codeBits;

            Pixel* const at = buffer + pos;
            int count;
            Head head;
            bool copied = false;
            if (code < copyLimit) {
                head = headOf[code];
                count = static_cast<int>(head >> lengthShift);
                if (count <= headPixels) {
                    putHead(at, head);
                    copied = true;
                } else if (count != controlLength) {
                    putHead(at, head);
                    copyString(at + headPixels, buffer + startOf[code] + headPixels,
                               count - headPixels);
                    copied = true;
                }
            }
            if (!copied) {
                if (code == endCode)
                    break;
                if (code == clearCode) {
                    nextFree = firstFree;
                    codeBits = codeSize + 1;
                    codeMask = (1 << codeBits) - 1;
                    fresh = true;
                    regular = true;
                    copyLimit = 0;
                    tableFull = false;
                    historyStart = pos;
                    continue;
                }
                if (fresh) {
                    oldCode = code;
                    *at = static_cast<Pixel>(code);
                    head = static_cast<Head>(code) | Head{1} << lengthShift;
                    fresh = false;
                    regular = regular && code < clearCode;
                    copyLimit = regular ? nextFree : 0;
                    lastStart = pos;
                    lastLength = 1;
                    lastHead = head;
                    pos += 1;
                    if (pos >= limit && endRows(pos, rowEnd, limit, buffer, lastStart, nextFree))
                        break;
                    continue;
                }
                // A code beyond the next free entry can only come from a
                // damaged stream: the picture ends there and what is drawn stays.
                if (code > nextFree)
                    break;
                const int firstPixel = static_cast<int>(lastHead & 0xFFFF);
                if (regular) {
                    // The next free code: the previous string and its own first pixel.
                    count = lastLength + 1;
                    head = extendHead(lastHead, lastLength, firstPixel);
                    putHead(at, head);  // its pixel after the head is put again
                    if (count > headPixels) {
                        if (lastLength > headPixels)
                            copyString(at + headPixels, buffer + lastStart + headPixels,
                                       lastLength - headPixels);
                        at[lastLength] = static_cast<Pixel>(firstPixel);
                    }
                } else {
                    int top = 0;
                    int current = code;
                    if (code == nextFree) {  // the previous string and its own first pixel
                        current = oldCode;
                        stack[top++] = static_cast<std::uint16_t>(firstPixel);
                    }
                    // Only table links that loop (a damaged stream) make a
                    // string longer than the stack: the picture ends there.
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
                    *at = static_cast<Pixel>(current);
                    head = static_cast<Head>(current);  // only its first pixel is used
                    count = top + 1;
                    for (int i = 1; i < count; ++i)
                        at[i] = stack[--top];
                }
            }
            // Once the table is full, no entries are added and codes stay 12
            // bits wide until a clear code. The entry is the string of the
            // previous code and the first pixel of the string just put.
            if (nextFree < tableSize) {
                const int firstPixel = static_cast<int>(head & 0xFFFF);
                prefix[nextFree] = static_cast<std::uint16_t>(oldCode);
                suffix[nextFree] = static_cast<std::uint16_t>(firstPixel);
                headOf[nextFree] = extendHead(lastHead, lastLength, firstPixel);
                startOf[nextFree] = static_cast<std::uint32_t>(lastStart);
                ++nextFree;
                copyLimit += static_cast<int>(regular);  // stays nextFree, or 0
                if (nextFree > codeMask) {
                    if (codeBits < maxCodeBits) {
                        ++codeBits;
                        codeMask = 2 * codeMask + 1;
                    } else {
                        tableFull = true;
                        historyEnd = pos + static_cast<std::size_t>(count);
                    }
                }
            }
            oldCode = code;
            lastStart = pos;
            lastLength = count;
            lastHead = head;
            pos += static_cast<std::size_t>(count);
            if (pos >= limit && endRows(pos, rowEnd, limit, buffer, lastStart, nextFree))
                break;
        }
        writePos = pos;
        if (writePos > rowStart && !done)
            drawRow(pixels.data() + rowStart, static_cast<int>(writePos - rowStart));
    }

private:
    // Bit reader: at least `bits` bits in the bit buffer, codes being packed
    // from the lowest bit of each byte up. A sub-block is read only when a
    // code needs its first byte.
    void fillBits(std::uint64_t& bitBuffer, int& bitsLeft, int bits)
    {
        if (blockEnd - blockPos >= 8) {
            // Eight bytes at once, taking as many whole ones as fit; the
            // bits of the others above bitsLeft are those they will bring.
            std::uint64_t bytes = 0;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&bytes, blockPos, sizeof bytes);
            } else {
                for (int i = 7; i >= 0; --i)
                    bytes = bytes << 8 | blockPos[i];
            }
            bitBuffer |= bytes << bitsLeft;
            blockPos += (63 - bitsLeft) >> 3;
            bitsLeft |= 56;
            return;
        }
        while (bitsLeft < bits) {
            if (blockPos == blockEnd)
                readSubBlock();
            bitBuffer |= static_cast<std::uint64_t>(*blockPos++) << bitsLeft;
            bitsLeft += 8;
        }
    }

    // The next data sub-block. A block terminator here means the data ended
    // before its end code.
    void readSubBlock()
    {
        const int size = readBytes(channel, 1)[0];
        if (size == 0)
            fatalError("Illegal function call", fileName);
        const std::vector<std::uint8_t> bytes = readBytes(channel, size);
        std::copy(bytes.begin(), bytes.end(), block);
        blockPos = block;
        blockEnd = block + bytes.size();
    }

    // At the end of the row being gathered or of the room for strings: the
    // complete rows from rowStart on are drawn (none after an interlaced
    // picture's last pass) and the next rows begun, and room made. A
    // sequential picture finished by a string still puts the rest of the
    // string. Whether the picture is finished.
    bool endRows(std::size_t& pos, std::size_t& rowEnd, std::size_t& limit, Pixel*& buffer,
                 std::size_t& lastStart, int nextFree)
    {
        writePos = pos;
        while (writePos - rowStart >= static_cast<std::size_t>(rowWidth)) {
            if (!done)
                drawRow(pixels.data() + rowStart, rowWidth);
            rowStart += static_cast<std::size_t>(rowWidth);
            nextRow();
        }
        if (finished)
            return true;
        if (pixels.size() - writePos < stringRoom)
            makeRoom(lastStart, nextFree);
        pos = writePos;
        rowEnd = rowStart + static_cast<std::size_t>(rowWidth);
        limit = std::min(rowEnd, pixels.size() - stringRoom);
        buffer = pixels.data();
        return false;
    }

    // Room for one more string after writePos: what is no longer needed is
    // dropped (the pixels before the last clear code, and once the table is
    // full, the drawn rows after the strings of its entries), the rest moved
    // down to the start. The buffer stays at least twice what
    // it holds, so that moving costs no more than putting.
    void makeRoom(std::size_t& lastStart, int nextFree)
    {
        const std::size_t base = 0;
        if (tableFull && rowStart >= historyEnd) {
            // The entries' strings, then the row being gathered. No entry is
            // made from the latest string any more.
            if (historyStart > base) {
                moveDown(historyStart, historyEnd, base, nextFree);
                historyEnd -= historyStart - base;
                historyStart = base;
            }
            if (rowStart > historyEnd) {
                std::copy(pixels.begin() + static_cast<std::ptrdiff_t>(rowStart),
                          pixels.begin() + static_cast<std::ptrdiff_t>(writePos),
                          pixels.begin() + static_cast<std::ptrdiff_t>(historyEnd));
                writePos -= rowStart - historyEnd;
                rowStart = historyEnd;
            }
            lastStart = writePos;
        } else {
            const std::size_t from = std::min(rowStart, historyStart);
            if (from > base) {
                const std::size_t shift = from - base;
                moveDown(from, writePos, base, nextFree);
                rowStart -= shift;
                historyStart -= shift;
                if (tableFull)
                    historyEnd -= shift;
                // The latest string before a clear code makes no entry.
                lastStart = lastStart >= from ? lastStart - shift : writePos - shift;
                writePos -= shift;
            }
        }
        const std::size_t wanted = 2 * writePos + 2 * stringRoom;
        if (pixels.size() < wanted)
            pixels.resize(wanted);
    }

    // The pixels from `from` to `end` moved to `to` (not after `from`), and
    // the entries made since the last clear code with them.
    void moveDown(std::size_t from, std::size_t end, std::size_t to, int nextFree)
    {
        std::copy(pixels.begin() + static_cast<std::ptrdiff_t>(from),
                  pixels.begin() + static_cast<std::ptrdiff_t>(end),
                  pixels.begin() + static_cast<std::ptrdiff_t>(to));
        const std::uint32_t shift = static_cast<std::uint32_t>(from - to);
        for (int code = clearCode + 2; code < nextFree; ++code)
            stringStart[static_cast<std::size_t>(code)] -= shift;
    }

    // The first `count` pixels of a row, shifted by the offsets; those off
    // the screen and those of the skipped colour are left out.
    void drawRow(const Pixel* row, int count)
    {
        const int sy = placement.yOffset + y;
        if (sy < 0 || sy >= screenHeight)
            return;
        const int sx = placement.xOffset + image.left;
        const int last = std::min(count, screenWidth - sx);
        const int first = std::max(0, -sx);
        if (first >= last)
            return;
        std::uint8_t* const colours = line.data();
        const int skip = placement.skipColour;
        if (skip < 0 || skip > 0xFFFF) {  // no pixel is skipped
            toColours(colours + first, row + first, last - first);
            setPixels(screenWidth * sy + sx + first, colours + first, last - first);
            return;
        }
        for (int i = first; i < last;) {
            while (i < last && row[i] == skip)
                ++i;
            const int start = i;
            for (; i < last && row[i] != skip; ++i)
                colours[i] = static_cast<std::uint8_t>(row[i] & 0xFF);
            if (i > start)
                setPixels(screenWidth * sy + sx + start, colours + start, i - start);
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
    std::uint8_t block[255] = {};
    const std::uint8_t* blockPos = block;
    const std::uint8_t* blockEnd = block;

    // For a code from firstFree on: the code of its string without the last
    // pixel, and that last pixel. Each table is an allocation of its own, so
    // that a sanitizer sees any index past its end.
    std::vector<std::uint16_t> prefixTable = std::vector<std::uint16_t>(tableSize);
    std::vector<std::uint16_t> suffixTable = std::vector<std::uint16_t>(tableSize);
    std::vector<std::uint16_t> pixelStack =
        std::vector<std::uint16_t>(tableSize);  // one string, last pixel first
    // For every code while the stream is regular: the head of its string
    // and where in the buffer the string is.
    std::vector<Head> heads = std::vector<Head>(tableSize);
    std::vector<std::uint32_t> stringStart = std::vector<std::uint32_t>(tableSize);

    // Drawing state: the row being gathered, in image coordinates
    const int rowWidth;
    const int yEnd;
    int y;
    int pass = 0;
    int rowStep = 8;
    bool finished = false;
    bool done = false;  // an interlaced picture past its last pass

    // The decoded pixels: from historyStart on what was put since the last
    // clear code (once the table is full, only
    // up to historyEnd is needed), with the row being gathered from rowStart
    // to writePos.
    const int clearCode;
    std::vector<Pixel> pixels;
    std::size_t historyStart = 0;
    std::size_t historyEnd = 0;
    bool tableFull = false;
    std::size_t rowStart = 0;
    std::size_t writePos = 0;
    std::vector<std::uint8_t> line;  // the colours of one row
};

}  // namespace

void decodeGifImage(int channel, const std::string& fileName, const GifImage& image,
                    const GifPlacement& placement)
{
    Decoder(channel, fileName, image, placement).run();
}
