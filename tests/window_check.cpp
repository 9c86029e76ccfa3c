// window-check: compares squares of a window dump (an X window dump, as xwd
// writes it) with a screenshot of the game's screen (an indexed PNG).
//   window-check [--labels] WINDOW.xwd SCREEN.png ROW,COL|labels [...]
// For each board square, every screen pixel's colour is sampled at its
// centre in the window's 4:3 picture; exit status 0 when all match. With
// --labels the picture leaves a margin for the board's coordinates, and
// the argument labels checks that each of their dots is drawn there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

#include "platform/machine/board_labels.h"

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::uint32_t(bytes[offset]) << 24 | bytes[offset + 1] << 16 | bytes[offset + 2] << 8 |
           bytes[offset + 3];
}

// A ZPixmap dump of 24 or 32 bits a pixel, the form xwd writes for a
// true-colour window.
bool readWindowDump(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 100)
        return false;
    const auto field = [&](int index) {
        return bigEndian(bytes, 4 * static_cast<std::size_t>(index));
    };
    const std::uint32_t headerSize = field(0), format = field(2), byteOrder = field(7);
    const std::uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    image.width = static_cast<int>(field(4));
    image.height = static_cast<int>(field(5));
    const std::uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16);
    if (format != 2 || bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0xFF00 ||
        blueMask != 0xFF)
        return false;
    const std::size_t data = headerSize + 12 * static_cast<std::size_t>(colours);
    if (bytes.size() < data + static_cast<std::size_t>(bytesPerLine) * image.height)
        return false;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = data + static_cast<std::size_t>(y) * bytesPerLine + 4 * x;
            const std::uint32_t pixel =
                byteOrder == 0 ? std::uint32_t(bytes[at]) | bytes[at + 1] << 8 |
                                     bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24
                               : bigEndian(bytes, at);
            image.rgb[static_cast<std::size_t>(y) * image.width + x] = pixel & 0xFFFFFF;
        }
    return true;
}

bool readScreenshot(const char* path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path))
        return false;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return false;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        image.rgb.push_back(std::uint32_t(pixels[i]) << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return true;
}

bool close(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Image window, screen;
    const bool labels = argc > 1 && std::string(argv[1]) == "--labels";
    if (labels) {
        ++argv;
        --argc;
    }
    if (argc < 4 || !readWindowDump(argv[1], window) || !readScreenshot(argv[2], screen) ||
        screen.width != 320 || screen.height != 200) {
        std::fprintf(stderr, "usage: window-check WINDOW.xwd SCREEN.png ROW,COL|at:X,Y ...\n");
        return 2;
    }
    // The 4:3 picture, with black bars and perhaps the labels' margin.
    const PictureRect picture = labelledPictureRect(window.width, window.height, labels);
    const int w = picture.w, h = picture.h, left = picture.x, top = picture.y;
    int wrong = 0;
    for (int i = 3; i < argc; ++i) {
        int row = 0, col = 0;
        if (std::string(argv[i]) == "labels") {
            const std::vector<PictureRect> dots = labelDots(window.width, window.height);
            for (const PictureRect& d : dots) {
                const std::uint32_t seen = window.at(d.x + d.w / 2, d.y + d.h / 2);
                if (!close(seen, labelColour & 0xFFFFFF) && wrong++ < 5)
                    std::fprintf(stderr, "label dot at (%d, %d): window %06x\n", d.x, d.y, seen);
            }
            if (dots.empty() && wrong++ < 5)
                std::fprintf(stderr, "no room for the labels\n");
            continue;
        }
        // at:X,Y prints the window's colour at screen pixel (X, Y), compares nothing.
        if (std::sscanf(argv[i], "at:%d,%d", &col, &row) == 2) {
            if (col < 0 || col >= 320 || row < 0 || row >= 200)
                return 2;
            std::printf("%d,%d %06x\n", col, row,
                        window.at(left + static_cast<int>((col + 0.5) * w / 320),
                                  top + static_cast<int>((row + 0.5) * h / 200)));
            continue;
        }
        if (std::sscanf(argv[i], "%d,%d", &row, &col) != 2)
            return 2;
        for (int sy = 20 + 20 * row; sy < 40 + 20 * row; ++sy)
            for (int sx = 131 + 20 * col; sx < 151 + 20 * col; ++sx) {
                const int wx = left + static_cast<int>((sx + 0.5) * w / 320);
                const int wy = top + static_cast<int>((sy + 0.5) * h / 200);
                if (!close(window.at(wx, wy), screen.at(sx, sy)) && wrong++ < 5)
                    std::fprintf(stderr, "square %d,%d pixel (%d, %d): window %06x, screen %06x\n",
                                 row, col, sx, sy, window.at(wx, wy), screen.at(sx, sy));
            }
    }
    std::printf("%d pixels differ\n", wrong);
    return wrong == 0 ? 0 : 1;
}
