// The GIF title pictures: pictures written by giflib drawn pixel for pixel,
// placement and the skipped colour, the palette, hand-built code streams and
// broken files, and the two titles of the start-up.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "display/title_pictures.h"
#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixels are colour numbers, each below colours, with width * height of them. Only the giflib
// writer uses the colours field; the hand-made files have a 256-entry table whatever it says.
struct Picture {
    int width = 0;
    int height = 0;
    // GifMakeMapObject returns no map for a count that is not a power of two.
    int colours = 256;  // a power of two, 2..256
    Bytes pixels;       // row by row
};

// The standard fixes the sequence of mt19937, so a seed gives the same pixels on every run and a
// failure can be repeated. Cases with different seeds get different pictures.
Picture noise(int width, int height, int colours, unsigned seed = 7)
{
    std::mt19937 random(seed);
    Picture p{width, height, colours, Bytes(static_cast<std::size_t>(width * height))};
    for (auto& pixel : p.pixels)
        pixel = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    return p;
}

Picture filled(int width, int height, std::uint8_t colour)
{
    return {width, height, 256, Bytes(static_cast<std::size_t>(width * height), colour)};
}

// The rows of an interlaced image in the order they are stored.
std::vector<int> interlacedRows(int height)
{
    std::vector<int> rows;
    // The four passes as first row and step. A height of 5 gives 0, 4, 2, 1, 3. A pass that starts
    // at or below the height adds no rows, so a one-row picture has only the first pass.
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < height; y += step)
            rows.push_back(y);
    return rows;
}

// A recognisable colour table: 37 is odd, so within one component all 256 entries differ, and the
// 101 sets red, green and blue apart, so that shifted entries or swapped components show. The sum
// wraps at 256: entry 7, component 0 is 262, stored as 6.
std::uint8_t tableByte(int entry, int component)
{
    return static_cast<std::uint8_t>(entry * 37 + component * 101 + 3);
}

// How giflib is to write a picture.
struct GiflibOptions {
    bool interlaced = false;
    int left = 0, top = 0;    // the image's place in the file's screen
    bool extensions = false;  // a comment and an application extension before the image
    bool colourTable = true;  // a global one; without it the file has none at all
};

// The picture written by giflib, an encoder independent of the game.
void writeWithGiflib(const std::string& name, const Picture& picture,
                     const GiflibOptions& options = {})
{
    int error = 0;
    // The name is relative and lands in the test's scratch directory, which is the current one.
    // The false lets a file of that name from an earlier case be overwritten.
    GifFileType* gif = EGifOpenFileName(name.c_str(), false, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    std::vector<GifColorType> colours(static_cast<std::size_t>(picture.colours));
    for (int i = 0; i < picture.colours; ++i)
        colours[static_cast<std::size_t>(i)] = {tableByte(i, 0), tableByte(i, 1), tableByte(i, 2)};
    ColorMapObject* map = GifMakeMapObject(picture.colours, colours.data());
    // The version has to be set before the screen descriptor, because the signature is written
    // along with it. Extension blocks belong to the 89a format.
    EGifSetGifVersion(gif, options.extensions);
    // The screen is just large enough to hold the image at its offset, so left and top never push
    // the image outside its own file's screen.
    EXPECT_EQ(EGifPutScreenDesc(gif, options.left + picture.width, options.top + picture.height, 8,
                                0, map),
              GIF_OK);
    if (options.extensions) {
        EXPECT_EQ(EGifPutComment(gif, "a comment the reader skips"), GIF_OK);
        const std::uint8_t loop[] = {1, 0, 0};
        // An application extension has more than one sub-block, here 11 bytes and then 3, so the
        // reader has to follow the chain of lengths up to the terminator and cannot skip just one
        // block.
        EXPECT_EQ(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), GIF_OK);
        EXPECT_EQ(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), GIF_OK);
        EXPECT_EQ(EGifPutExtensionBlock(gif, 3, loop), GIF_OK);
        EXPECT_EQ(EGifPutExtensionTrailer(gif), GIF_OK);
    }
    // No local colour map is passed: the game's reader refuses files that have one.
    EXPECT_EQ(EGifPutImageDesc(gif, options.left, options.top, picture.width, picture.height,
                               options.interlaced, nullptr),
              GIF_OK);
    // The interlaced flag only marks the file. giflib stores lines in the order they are handed
    // over, so the rows must already be in pass order; sorting them gives back 0, 1, 2 and so on
    // for a sequential picture.
    std::vector<int> rows = interlacedRows(picture.height);
    if (!options.interlaced)
        std::sort(rows.begin(), rows.end());
    // giflib wants a writable line, so each row is copied out of the const picture.
    Bytes line(static_cast<std::size_t>(picture.width));
    for (const int y : rows) {
        std::copy_n(picture.pixels.begin() + y * picture.width, picture.width, line.begin());
        EXPECT_EQ(EGifPutLine(gif, line.data(), picture.width), GIF_OK);
    }
    // Closing writes the trailer and flushes the file, which must happen before the file is read
    // back below.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK) << GifErrorString(error);
    GifFreeMapObject(map);
    if (!options.colourTable) {
        // giflib needs a colour map to encode: take its table out afterwards.
        std::ifstream in(name, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), {});
        // Byte 10 follows the 6 signature bytes and the 4 size bytes. Its top bit says that a
        // global table follows; the size bits in it are left as they are.
        file[10] &= 0x7F;
        // The table starts at byte 13, after the whole screen descriptor, and takes 3 bytes a
        // colour: 48 bytes for 16 colours. Flag and table must go together, or the reader would
        // take colours for blocks.
        file.erase(file.begin() + 13, file.begin() + 13 + 3 * picture.colours);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
    }
}

// The first image of a GIF file as giflib reads it, rows in picture order.
struct GiflibImage {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    Bytes pixels;
};

// On failure this marks the test as failed and returns an image without pixels, so a caller must
// compare the pixels before relying on the rest.
GiflibImage readWithGiflib(const std::string& name)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(name.c_str(), &error);
    GiflibImage read;
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open " << name << ": " << GifErrorString(error);
        return read;
    }
    // DGifSlurp decodes the whole file into memory and puts interlaced rows back in picture order.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        const GifImageDesc& d = image.ImageDesc;
        // The pixels are copied, since closing the file frees giflib's own.
        read = {d.Left,      d.Top,
                d.Width,     d.Height,
                d.Interlace, Bytes(image.RasterBits, image.RasterBits + d.Width * d.Height)};
    } else {
        ADD_FAILURE() << "giflib cannot read " << name << ": " << GifErrorString(gif->Error);
    }
    DGifCloseFile(gif, &error);
    return read;
}

// LZW codes packed from the lowest bit up, each with its width.
class BitWriter {
public:
    // The code must fit in its bits, or it would spill into the next one. Codes 4, 1, 5 of 3 bits
    // each make 4 + 8 + 320 = 332, which goes out as 0x4C and then 0x01. At most 7 bits wait
    // between calls, so a 12-bit code fits in pending with room to spare.
    void put(int code, int bits)
    {
        pending |= static_cast<std::uint32_t>(code) << count;
        count += bits;
        while (count >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(pending & 0xFF));
            pending >>= 8;
            count -= 8;
        }
    }
    Bytes finish()
    {
        // The last byte is filled up with zero bits. With a full byte's end reached exactly,
        // nothing is added.
        if (count > 0)
            bytes.push_back(static_cast<std::uint8_t>(pending & 0xFF));
        return bytes;
    }

private:
    Bytes bytes;
    std::uint32_t pending = 0;
    int count = 0;
};

// The widths are given by hand and not derived, so a test states exactly when it expects the
// reader to widen its codes.
Bytes packCodes(const std::vector<std::pair<int, int>>& codes)
{
    BitWriter out;
    for (const auto& [code, bits] : codes)
        out.put(code, bits);
    return out.finish();
}

// An LZW encoder that, unlike giflib, sends no clear code when its table is
// full: from then on the codes stay 12 bits wide and add no entries.
struct LzwOptions {
    bool literalsOnly = false;  // every pixel a code of its own
    bool leadingClear = true;   // encoders should begin with a clear code, but need not
};

// Greedy encoding: the longest string already in the table is sent, then that string plus the next
// pixel becomes an entry. Pixels 1, 1, 1 with code size 2 give clear 4, then 1, then the new entry
// 6, then end 5. The pixels must not be empty, and each must be below 1 << codeSize.
Bytes ownLzw(const Bytes& pixels, int codeSize, LzwOptions options = {})
{
    BitWriter out;
    const int clear = 1 << codeSize;
    int bits = codeSize + 1;
    // Two counts, because the decoder makes each entry one code later than the encoder. The code
    // width must follow the decoder's count, or the two would disagree at every widening.
    int encoderNext = clear + 2, decoderNext = clear + 2;
    bool first = true;
    // Writes a code at the present width and then moves to the width of the next. With code size 8
    // the width goes from 9 to 10 bits when decoderNext reaches 512, that is after entry 511. The
    // test of bits stands last so that the count runs on to 4096 while the width stays at 12.
    const auto send = [&](int code) {
        out.put(code, bits);
        // The decoder adds an entry with every code but the first.
        if (!first && decoderNext < 4096 && ++decoderNext > (1 << bits) - 1 && bits < 12)
            ++bits;
        first = false;
    };
    // Put directly and not through send, because a clear code adds no entry and must not count as
    // the first code.
    if (options.leadingClear)
        out.put(clear, bits);
    std::map<std::pair<int, int>, int> table;  // (prefix code, pixel) -> code
    int current = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const auto found = table.find({current, pixels[i]});
        // With literalsOnly a known string is not used, but entries are still counted on both
        // sides, so the codes widen just as in a normal stream.
        if (found != table.end() && !options.literalsOnly) {
            current = found->second;
            continue;
        }
        send(current);
        // A full table takes no more entries, but those it has stay in use.
        if (encoderNext < 4096)
            table[{current, pixels[i]}] = encoderNext++;
        current = pixels[i];
    }
    send(current);
    // The end code comes after the last send because that send may have widened the codes.
    out.put(clear + 1, bits);
    return out.finish();
}

// A GIF file put together byte by byte, so that any part of it can be wrong.
struct GifParts {
    // The defaults make a well-formed frame with no image data; a test supplies data and changes
    // the one part it is about.
    std::string signature = "GIF89a";
    // The top bit announces the table and the low three bits n give its size as 2 to the power n +
    // 1, so 1 means 4 colours and 7 means 256.
    int flags = 0x80 | 0x70 | 1;  // a global table of 4 colours
    int aspect = 0;
    // Three bytes a colour. The length has to agree with flags, or whatever follows is read out of
    // step.
    Bytes colourTable = Bytes(12, 0);
    Bytes blocks;  // between the header and the image descriptor
    // Used for the file's screen and for the image alike; the image always sits at 0, 0.
    int width = 320, height = 200;
    int imageFlags = 0;
    int codeSize = 2;
    Bytes data;
    // From 1 to 255: the length is stored in one byte, and 0 would keep gifFile from ever getting
    // through the data.
    std::size_t subBlock = 255;  // the longest data sub-block
    bool ending = true;          // the block terminator and the trailer
};

// Low byte first, as GIF stores its words: 320 becomes 0x40, 0x01.
void putWord(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes the parts in file order without checking that they agree, which is what lets a test build
// a wrong file. With the default table and no extra blocks, the table starts at byte 13, the image
// separator is byte 25, the code size byte 35, the first sub-block's length byte 36 and its data
// byte 37.
Bytes gifFile(const GifParts& p)
{
    Bytes out(p.signature.begin(), p.signature.end());
    putWord(out, p.width);
    putWord(out, p.height);
    out.insert(out.end(),
               {static_cast<std::uint8_t>(p.flags), 0, static_cast<std::uint8_t>(p.aspect)});
    out.insert(out.end(), p.colourTable.begin(), p.colourTable.end());
    out.insert(out.end(), p.blocks.begin(), p.blocks.end());
    out.push_back(0x2C);
    for (const int value : {0, 0, p.width, p.height})
        putWord(out, value);
    out.push_back(static_cast<std::uint8_t>(p.imageFlags));
    out.push_back(static_cast<std::uint8_t>(p.codeSize));
    // Data of 600 bytes goes out as blocks of 255, 255 and 90. Empty data gives no block at all,
    // only the terminator.
    for (std::size_t at = 0; at < p.data.size(); at += p.subBlock) {
        const std::size_t size = std::min(p.subBlock, p.data.size() - at);
        out.push_back(static_cast<std::uint8_t>(size));
        out.insert(out.end(), p.data.begin() + static_cast<std::ptrdiff_t>(at),
                   p.data.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    // A zero-length block closes the image data and 0x3B is the file's trailer.
    if (p.ending)
        out.insert(out.end(), {0x00, 0x3B});
    return out;
}

// The encoder must work with code size 8, the size written into the file. The colour table is all
// black, so these files serve to check pixel numbers and not colours.
Bytes gifFile(const Picture& picture, const std::function<Bytes(const Picture&)>& encode)
{
    GifParts parts;
    parts.width = picture.width;
    parts.height = picture.height;
    parts.codeSize = 8;
    parts.flags = 0x80 | 0x70 | 7;
    parts.colourTable = Bytes(3 * 256, 0);
    parts.data = encode(picture);
    return gifFile(parts);
}

// Codes of a 2-bit stream: clear 4, end 5, first free entry 6.
constexpr int clear2 = 4, end2 = 5;

// The test framework builds a new fixture for each test, so each has its own copy of the data
// files, and a picture written or removed in one test does not reach the next.
class TitlePictures : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        state = {};
    }
    // Graphics mode with every pixel in a colour no picture here uses there.
    static void prefilledScreen()
    {
        setGraphicsMode();
        // The fill comes after the mode is set, so it is what the drawing starts from and any
        // pixel left alone can be told by its 9.
        screen.pixels.fill(9);
    }
    DataDirectory data;
};

}  // namespace

// Valid files of every kind the reader takes, drawn as giflib reads them.
TEST_F(TitlePictures, ValidFilesAreDrawnAsGiflibReadsThem)
{
    const Picture pawnShape = [] {
        // Diagonal steps of blocks 5 wide and 3 high, so rows and columns differ and a mix-up of
        // the two shows. Pixel (12, 7) is (2 + 2) % 4 = 0.
        Picture p{37, 23, 4, Bytes(37 * 23)};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.pixels[static_cast<std::size_t>(y * p.width + x)] =
                    static_cast<std::uint8_t>((x / 5 + y / 3) % 4);
        return p;
    }();
    // Both of the own encoders go through ownLzw and send no clear code at a full table; they
    // differ only in the clear code at the start.
    enum class Encoder { giflib, ownFullTableNoClear, ownNoLeadingClear };
    struct Case {
        std::string what;
        Picture picture;
        // Applies to the giflib encoder alone; the own encoders place the image at 0, 0 and store
        // it row by row.
        GiflibOptions file = {};
        Encoder encoder = Encoder::giflib;
        int xOffset = 0, yOffset = 0, skipColour = -1;
    };
    std::vector<Case> cases = {
        // 256 colours of noise fill the 12-bit table again and again.
        {"noise, sequential", noise(320, 200, 256)},
        {"noise, interlaced, extensions",
         noise(320, 200, 256, 11),
         {.interlaced = true, .extensions = true}},
        // One colour: ever longer strings, each code the next free one.
        {"one colour", filled(320, 200, 200), {.interlaced = true}},
        {"two colours", noise(320, 200, 2)},
        {"16 colours, interlaced", noise(300, 170, 16, 5), {.interlaced = true}},
        {"128 colours", noise(200, 120, 128, 6)},
        {"small, placed by its descriptor", pawnShape, {.interlaced = true, .left = 5, .top = 7}},
        {"odd height, interlaced, reaching off the screen",
         noise(64, 13, 16),
         {.interlaced = true, .left = 250, .top = 180, .extensions = true}},
        {"no global colour table", noise(64, 40, 16, 8), {.colourTable = false}},
        // Taller than the screen: a sequential picture ends below row 199, an
        // interlaced one is drawn in all its passes.
        {"640x480, interlaced", noise(640, 480, 256, 12), {.interlaced = true}},
        {"taller than the screen, sequential", noise(100, 260, 64, 13)},
        {"taller than the screen, interlaced", noise(100, 260, 64, 14), {.interlaced = true}},
        {"taller than the screen, interlaced, shifted up",
         noise(100, 260, 64, 15),
         {.interlaced = true},
         Encoder::giflib,
         0,
         -50},
        {"wider than the screen", noise(400, 60, 32, 16), {.left = 10}},
        {"offsets and the skipped colour",
         noise(200, 150, 64, 17),
         {.interlaced = true},
         Encoder::giflib,
         70,
         30,
         52},
        {"offsets off the screen's top left",
         noise(90, 70, 64, 18),
         {},
         Encoder::giflib,
         -15,
         -10,
         52},
        // What giflib never writes: no clear code when the table is full, or
        // none at the start.
        {"a full table without a clear code",
         noise(320, 200, 256, 3),
         {},
         Encoder::ownFullTableNoClear},
        {"no leading clear code", noise(120, 90, 256, 19), {}, Encoder::ownNoLeadingClear},
        {"no leading clear code, few colours",
         noise(50, 30, 4, 20),
         {},
         Encoder::ownNoLeadingClear},
    };
    // Heights 1 to 8: the interlaced passes that begin below the picture.
    for (int height = 1; height <= 8; ++height)
        for (const bool interlaced : {false, true})
            cases.push_back({std::to_string(height) + (interlaced ? " rows, interlaced" : " rows"),
                             noise(11, height, 16, static_cast<unsigned>(height)),
                             {.interlaced = interlaced}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headlessReset();
        if (c.encoder == Encoder::giflib)
            writeWithGiflib("t.gif", c.picture, c.file);
        else
            data.writeBytes("t.gif", gifFile(c.picture, [&](const Picture& p) {
                                return ownLzw(
                                    p.pixels, 8,
                                    {.leadingClear = c.encoder != Encoder::ownNoLeadingClear});
                            }));
        // giflib decodes the file first, whoever wrote it. This separates a faulty test file from
        // a faulty drawing, and gives the placement and row order used below.
        const GiflibImage read = readWithGiflib("t.gif");
        ASSERT_EQ(read.pixels, c.picture.pixels) << "the file is not the picture";

        prefilledScreen();
        showTitlePicture("t", c.xOffset, c.yOffset, c.skipColour);
        int wrong = 0;
        for (int iy = 0; iy < read.height; ++iy) {
            // A sequential picture ends by its own row, counted without yOffset. An interlaced one
            // has to go on, since its later passes return to rows near the top: shifted up by 50,
            // a picture of 260 rows still shows its rows 50 to 249.
            if (!read.interlaced && read.top + iy > 199)
                break;
            for (int ix = 0; ix < read.width; ++ix) {
                const int x = c.xOffset + read.left + ix, y = c.yOffset + read.top + iy;
                const int pixel = read.pixels[static_cast<std::size_t>(iy * read.width + ix)];
                // Clipped pixels are passed over here. If one were wrapped round to another place
                // on the screen, the checks of that place or the final count are there to catch
                // it.
                if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight)
                    continue;
                const int expected = pixel == c.skipColour ? 9 : pixel;
                // Every mismatch is counted, but only the first three are reported, so that a
                // picture wrong throughout does not flood the output.
                if (pixelAt(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << pixelAt(x, y)
                                  << ", not " << expected;
                // Each compared pixel is set back to the background. After the loops anything but
                // 9 must have been drawn where the picture has no pixel, which the count below
                // checks.
                screen.pixels[static_cast<std::size_t>(y * screenWidth + x)] = 9;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 9),
                  screenWidth * screenHeight)
            << "pixels drawn outside the picture";
    }
}

TEST_F(TitlePictures, OffsetsShiftThePictureTheScreenClipsItAndTheSkippedColourIsLeftOut)
{
    // At 300, 185 only the first 20 columns and 15 rows are on the screen; at -15, -10 the picture
    // starts with its column 15 and row 10. In the last case row 199 lands on screen row 149, so
    // the rows below that keep the background although the picture has 60 more.
    const struct {
        int width, height, xOffset, yOffset, skipColour;
    } cases[] = {
        {40, 30, 0, 0, -1},
        {40, 30, 10, 20, 52},
        {40, 30, 300, 185, -1},
        {40, 30, -15, -10, 52},
        {300, 120, 70, 30, 52},
        // The picture ends once its own row passes 199, wherever that is on the screen.
        {20, 260, 100, -50, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.xOffset << ", "
                                        << c.yOffset << " skipping " << c.skipColour);
        headlessReset();
        Picture picture = noise(c.width, c.height, 64);
        // Every third pixel is given colour 52, so there is plenty to skip. In the cases with -1
        // the same pixels must be drawn.
        for (std::size_t i = 0; i < picture.pixels.size(); i += 3)
            picture.pixels[i] = 52;
        // One code a pixel, so that no string runs on past the row where the picture ends.
        data.writeBytes("t.gif", gifFile(picture, [](const Picture& p) {
                            return ownLzw(p.pixels, 8, {.literalsOnly = true});
                        }));
        prefilledScreen();
        showTitlePicture("t", c.xOffset, c.yOffset, c.skipColour);
        // The expected screen comes straight from the picture, without giflib, and is compared as
        // a whole, so pixels outside the picture are covered too.
        std::array<int, screenWidth * screenHeight> expected;
        expected.fill(9);
        for (int iy = 0; iy < std::min(c.height, 200); ++iy)
            for (int ix = 0; ix < c.width; ++ix) {
                const int x = ix + c.xOffset, y = iy + c.yOffset;
                const int pixel = picture.pixels[static_cast<std::size_t>(iy * c.width + ix)];
                if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight &&
                    pixel != c.skipColour)
                    expected[static_cast<std::size_t>(y * screenWidth + x)] = pixel;
            }
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen.pixels.begin()));
    }
}

TEST_F(TitlePictures, TheColourTableSetsTheFirstPaletteEntriesCutToSixBits)
{
    const struct {
        const char* what;
        // The last case keeps the size bits at 7 but clears the top bit: the size alone must not
        // make the reader look for a table.
        int flags;
        int colours;  // in the table, 0 for none
    } cases[] = {{"4 colours", 0x80 | 0x70 | 1, 4},
                 {"256 colours", 0x80 | 0x70 | 7, 256},
                 {"no table", 0x70 | 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headlessReset();
        GifParts parts;
        parts.flags = c.flags;
        parts.colourTable.clear();
        for (int i = 0; i < c.colours; ++i)
            for (int k = 0; k < 3; ++k)
                parts.colourTable.push_back(tableByte(i, k));
        // One pixel is enough, as this test looks only at the palette; the end code stops the
        // picture long before its 320 x 200 pixels.
        parts.data = packCodes({{clear2, 3}, {1, 3}, {end2, 3}});
        data.writeBytes("t.gif", gifFile(parts));
        setGraphicsMode();
        // Every entry marked, and the DAC left in the middle of an entry.
        writePort(0x3C8, 0);
        for (int i = 0; i < 3 * 256; ++i)
            writePort(0x3C9, 33);
        // One component written to entry 100 leaves the DAC waiting for the second. A reader that
        // did not select entry 0 itself would load its colours from there.
        writePort(0x3C8, 100);
        writePort(0x3C9, 1);
        // The lone write may have changed entry 100. It is put back directly, because a write
        // through the ports would move the DAC out of the middle of the entry.
        screen.palette[100] = {33, 33, 33};
        showTitlePicture("t", 0, 0, -1);
        for (int i = 0; i < 256; ++i) {
            // Table bytes are 8 bits and the DAC takes 6, hence the division by 4: entry 1 is 40,
            // 141, 242 in the file and 10, 35, 60 in the palette. Entries past the table keep
            // their mark.
            const Rgb6 expected = i < c.colours
                                      ? Rgb6{static_cast<std::uint8_t>(tableByte(i, 0) / 4),
                                             static_cast<std::uint8_t>(tableByte(i, 1) / 4),
                                             static_cast<std::uint8_t>(tableByte(i, 2) / 4)}
                                      : Rgb6{33, 33, 33};
            ASSERT_EQ(screen.palette[i], expected) << "entry " << i;
        }
    }
}

TEST_F(TitlePictures, HandBuiltStreamsDrawWhatTheReaderDecodes)
{
    const struct {
        const char* what;
        // Each pair is a code and its width. The first code after a clear adds no entry and each
        // later one adds one from 6 on, so in 3, 0, 2, 1 the code 2 makes entry 7 and the 1 after
        // it already takes 4 bits.
        std::vector<std::pair<int, int>> codes;
        Bytes drawn;  // the first pixels of row 0; the rest of the screen stays
        std::function<void(GifParts&)> change;
    } cases[] = {
        {"any signature",
         {{clear2, 3}, {1, 3}, {2, 3}, {end2, 3}},
         {1, 2},
         [](GifParts& p) { p.signature = "NOTGIF"; }},
        {"extension blocks of any label skipped whole",
         {{clear2, 3}, {1, 3}, {2, 3}, {end2, 3}},
         {1, 2},
         [](GifParts& p) {
             // The first extension holds 0x2C, 0x3B and 0x21 as data, bytes that would start a
             // block elsewhere, so skipping has to go by the lengths. The second has no data at
             // all, and the third an arbitrary label.
             p.blocks = {0x21, 0xFE, 3,    'a', 0x2C, 0x3B, 2, 0x21, 0,
                         0,    0x21, 0x00, 0,   0x21, 0x99, 1, 7,    0};
         }},
        {"nothing after the end code is read",
         {{clear2, 3}, {1, 3}, {2, 3}, {end2, 3}, {7, 3}},
         {1, 2},
         [](GifParts& p) { p.ending = false; }},
        {"codes across one-byte sub-blocks",
         {{clear2, 3}, {3, 3}, {0, 3}, {2, 3}, {1, 4}, {end2, 4}},
         {3, 0, 2, 1},
         [](GifParts& p) { p.subBlock = 1; }},
        // The first code, like the one after a clear code, adds no entry: the
        // end code is still 3 bits wide.
        {"a stream without a first clear code", {{1, 3}, {2, 3}, {end2, 3}}, {1, 2}, {}},
        {"a code equal to the next free entry: the previous string and its first pixel",
         {{clear2, 3}, {1, 3}, {6, 3}, {end2, 3}},
         {1, 1, 1},
         {}},
        {"codes widen to 4 bits once entry 7 is made",
         {{clear2, 3}, {1, 3}, {6, 3}, {7, 3}, {end2, 4}},
         {1, 1, 1, 1, 1, 1},
         {}},
        {"a clear code narrows them again",
         {{clear2, 3}, {1, 3}, {6, 3}, {7, 3}, {clear2, 4}, {2, 3}, {6, 3}, {end2, 3}},
         {1, 1, 1, 1, 1, 1, 2, 2, 2},
         {}},
        {"a code beyond the next free entry ends the picture",
         {{clear2, 3}, {1, 3}, {7, 3}, {2, 3}, {end2, 3}},
         {1},
         {}},
        // After a clear code the next code is drawn as it is, whatever it is.
        {"a clear code followed by a code above it",
         {{clear2, 3}, {7, 3}, {2, 3}, {end2, 3}},
         {7, 2},
         {}},
        {"a clear code followed by the end code draws nothing", {{clear2, 3}, {end2, 3}}, {}, {}},
        {"a clear code after a clear code",
         {{clear2, 3}, {clear2, 3}, {1, 3}, {2, 3}, {end2, 3}},
         {1, 2},
         {}},
        // The last interlaced pass ends within a string: the rest of it is not drawn.
        {"a string running past the last pass of an interlaced picture",
         {{clear2, 3}, {1, 3}, {6, 3}, {end2, 3}},
         {1, 1},
         [](GifParts& p) {
             // Two pixels in a single row: the first pass fills them and the other passes have no
             // row, so the third pixel of the codes has nowhere to go.
             p.width = 2;
             p.height = 1;
             p.imageFlags = 0x40;
         }},
        // Entries 6 and 7 end up naming each other: the string never ends.
        {"table links that loop end the picture",
         {{clear2, 3}, {7, 3}, {6, 3}, {7, 3}, {6, 4}, {1, 4}, {end2, 4}},
         {7, 0, 0, 7, 0, 0, 0, 0},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headlessReset();
        GifParts parts;
        parts.data = packCodes(c.codes);
        // Most cases change nothing and leave the function empty; calling an empty one would
        // throw.
        if (c.change)
            c.change(parts);
        data.writeBytes("t.gif", gifFile(parts));
        prefilledScreen();
        // Odd streams, even those that break off the picture, must not end the program.
        EXPECT_EQ(fatalMessageOf([] { showTitlePicture("t", 0, 0, -1); }), "");
        Bytes expected(screen.pixels.size(), 9);
        std::copy(c.drawn.begin(), c.drawn.end(), expected.begin());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen.pixels.begin()));
        // The reader has to give its channel back on each of these ways out, or opening a file on
        // channel 1 again would fail.
        EXPECT_NO_THROW(openRawFile(1, currentDirectory() + "\\t.gif")) << "channel 1 left open";
    }
}

TEST_F(TitlePictures, BrokenFilesEndTheProgramWithTheirMessage)
{
    const auto plain = [](GifParts&) {};
    const struct {
        const char* what;
        std::function<void(GifParts&)> change;
        // The cuts count on the layout of gifFile: 11 bytes end after the flags, 20 lie in the
        // table at 13 to 24, 30 in the image descriptor, and 37 keep the sub-block's length but
        // none of its data. With the extension in front, 29 bytes end after its first data byte.
        std::size_t cut;  // the file's length, 0 for all of it
        // A file refused for its format has its message printed without the name and ends the
        // program with the name in brackets. A run-time error names the file after a colon and
        // prints nothing.
        const char* ended;
        const char* printed;
    } cases[] = {
        {"aspect byte", [](GifParts& p) { p.aspect = 49; }, 0, "Bad screen descriptor. (t.gif)",
         "Bad screen descriptor.\n"},
        {"local colour map", [](GifParts& p) { p.imageFlags = 0x80 | 0x40 | 1; }, 0,
         "Can't handle local colormaps. (t.gif)", "Can't handle local colormaps.\n"},
        {"trailer before the image", [](GifParts& p) { p.blocks = {0x3B}; }, 0,
         "Unknown extension type. (t.gif)", "Unknown extension type.\n"},
        {"unknown block after an extension",
         [](GifParts& p) {
             // An extension without data, followed by a byte that is neither another extension nor
             // an image.
             p.blocks = {0x21, 0xF9, 0, 0x00};
         },
         0, "Unknown extension type. (t.gif)", "Unknown extension type.\n"},
        {"data ending before the end code",
         [](GifParts& p) {
             // The terminator still follows, so the reader meets the end of the data with no end
             // code seen. That is an error, unlike a picture that is merely smaller than its
             // frame.
             p.data = packCodes({{clear2, 3}, {1, 3}, {2, 3}});
         },
         0, "Illegal function call: t.gif", ""},
        {"code size above 11", [](GifParts& p) { p.codeSize = 12; }, 0,
         "Illegal function call: t.gif", ""},
        {"cut in the signature", plain, 4, "Input past end of file: t.gif", ""},
        {"cut in the screen descriptor", plain, 11, "Input past end of file: t.gif", ""},
        {"cut in the colour table", plain, 20, "Input past end of file: t.gif", ""},
        {"cut in an extension",
         [](GifParts& p) { p.blocks = {0x21, 0xFE, 5, 'a', 'b', 'c', 'd', 'e', 0}; }, 29,
         "Input past end of file: t.gif", ""},
        {"cut in the image descriptor", plain, 30, "Input past end of file: t.gif", ""},
        {"cut in the image data", plain, 37, "Input past end of file: t.gif", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headlessReset();
        GifParts parts;
        parts.data = packCodes({{clear2, 3}, {1, 3}, {2, 3}, {1, 3}, {2, 3}, {1, 3}, {end2, 3}});
        // The change comes after the default data, so that a case can replace the data as well.
        c.change(parts);
        Bytes file = gifFile(parts);
        if (c.cut > 0) {
            // A cut at or past the end would leave the file whole or pad it with zeros, and the
            // case would test nothing.
            ASSERT_LT(c.cut, file.size());
            file.resize(c.cut);
        }
        data.writeBytes("t.gif", file);
        EXPECT_EQ(fatalMessageOf([] { showTitlePicture("t", 0, 0, -1); }), c.ended);
        EXPECT_EQ(headlessTextScreen(), c.printed);
    }
    headlessReset();
    // The last case's file is still there and has to go before a missing file can be tried.
    data.remove("t.gif");
    EXPECT_EQ(fatalMessageOf([] { showTitlePicture("t", 0, 0, -1); }), "File not found: t.gif");
}

// The game's own two titles at the start-up's pause, against giflib's reading
// of the same files: "ymchess" over "chess", its colour 52 left out, in its colours.
TEST_F(TitlePictures, TheStartUpShowsTheSecondTitleOverTheFirstInItsColours)
{
    std::array<std::uint8_t, screenWidth * screenHeight> shown{};
    Palette shownPalette{};
    headlessLoadScript({});
    // The screen and palette are copied at the pause itself, because the program runs on
    // afterwards and may draw over them. The lambda holds references, so both copies must outlive
    // the run.
    headlessOnTitlePause([&] {
        shown = screen.pixels;
        shownPalette = screen.palette;
    });
    try {
        // HostStop is caught because it only ends the run; by then the copies are taken. Had the
        // pause never come, they would still be all zeros in the comparison below.
        runProgram();
    } catch (const HostStop&) {
    }

    struct Read {
        int width, height;
        bool interlaced;
        Bytes pixels;
        Palette palette;
    };
    // Apart from the pixels this also takes the colour table, cut to 6 bits like the game's
    // palette. Entries the file does not have stay black.
    const auto read = [](const char* name) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(name, &error);
        Read r{};
        // A failed read returns width 0, so for the first title the size check below stops the
        // test before its empty pixels are indexed.
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || !gif->SColorMap) {
            ADD_FAILURE() << "giflib cannot read " << name;
            return r;
        }
        const SavedImage& image = gif->SavedImages[0];
        r = {image.ImageDesc.Width,
             image.ImageDesc.Height,
             image.ImageDesc.Interlace,
             Bytes(image.RasterBits,
                   image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height),
             {}};
        for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            r.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(c.Red / 4),
                                                      static_cast<std::uint8_t>(c.Green / 4),
                                                      static_cast<std::uint8_t>(c.Blue / 4)};
        }
        DGifCloseFile(gif, &error);
        return r;
    };
    const Read chess = read("chess.gif"), overlay = read("ymchess.gif");
    ASSERT_EQ(chess.width, 320);
    ASSERT_EQ(chess.height, 200);
    // The second title is drawn at 70, 30, so 250 x 170 is the most that fits on the screen
    // without clipping.
    ASSERT_LE(overlay.width, 250);
    ASSERT_LE(overlay.height, 170);
    // One title must be interlaced and the other not, so that this test covers both ways of
    // storing rows.
    EXPECT_NE(chess.interlaced, overlay.interlaced) << "both row orders are shown";
    int showingThrough = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            // Screen position turned into the overlay's own: screen pixel (70, 30) is its first.
            // Where the overlay has 52, or does not reach, the first title is expected.
            const int ox = x - 70, oy = y - 30;
            int expected = chess.pixels[static_cast<std::size_t>(y * 320 + x)];
            if (ox >= 0 && ox < overlay.width && oy >= 0 && oy < overlay.height) {
                const int over = overlay.pixels[static_cast<std::size_t>(oy * overlay.width + ox)];
                if (over != 52)
                    expected = over;
                else
                    ++showingThrough;
            }
            ASSERT_EQ(shown[static_cast<std::size_t>(y * 320 + x)], expected) << x << ", " << y;
        }
    // Guards the test itself: with hardly any pixels of colour 52 in the overlay, the skipping
    // would go unproved.
    EXPECT_GT(showingThrough, 1000) << "the first title shows through the second";
    // There is one palette for the whole screen, so what remains of the first title is shown in
    // the second's colours too.
    EXPECT_EQ(shownPalette, overlay.palette);
}

TEST_F(TitlePictures, ABrokenOrMissingTitleStopsTheStartUp)
{
    GifParts broken;
    // The reader wants an aspect byte of 0, so 1 is enough to have the file refused.
    broken.aspect = 1;
    broken.data = packCodes({{clear2, 3}, {1, 3}, {end2, 3}});
    data.writeBytes("ymchess.gif", gifFile(broken));
    EXPECT_EQ(runGame(""), "Bad screen descriptor. (ymchess.gif)");
    // Printed over the first title at the text cursor, with a line end.
    EXPECT_EQ(screen.textRow, 2);
    // The cursor stands at the start of the second text row, so the message took one row and its
    // line end was printed.
    EXPECT_EQ(screen.textColumn, 1);
    // The top 8 pixel rows are the first text row; some pixel there must have the text colour.
    EXPECT_TRUE(std::any_of(screen.pixels.begin(), screen.pixels.begin() + 8 * 320,
                            [](std::uint8_t p) { return p == screen.textColour; }));

    // The broken second title is still in place, so getting this message and not the other also
    // shows that chess.gif is opened first.
    data.remove("chess.gif");
    EXPECT_EQ(runGame(""), "File not found: chess.gif");
}
