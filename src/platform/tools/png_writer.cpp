// Writing the screen as an indexed-colour PNG.
#include "platform/tools/png_writer.h"

#include <cstdio>
#include <memory>
#include <png.h>

#include "platform/machine/screen.h"
#include "shared/palettes.h"

bool writeScreenPng(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                               std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = static_cast<png_byte>(eightBit(screen.palette[i].red));
        colours[i].green = static_cast<png_byte>(eightBit(screen.palette[i].green));
        colours[i].blue = static_cast<png_byte>(eightBit(screen.palette[i].blue));
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < 200; ++y)
        png_write_row(png, screen.pixels.data() + 320 * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
