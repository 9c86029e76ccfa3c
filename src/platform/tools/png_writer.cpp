// Writing the screen as an indexed-colour PNG.
#include "platform/tools/png_writer.h"

#include <png.h>

#include "platform/machine/file_writer.h"
#include "platform/machine/screen.h"
#include "shared/palettes.h"

namespace {

// Passes libpng's encoded bytes on to the FileWriter that writeScreenPng registers as the io
// pointer.
void writeToFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<FileWriter*>(png_get_io_ptr(png));
    out->write({reinterpret_cast<const char*>(data), length});
}

// Given because libpng, on a null flush function, falls back to its own, which treats the io
// pointer as a stdio FILE.
void flushNothing(png_structp) {}

}  // namespace

std::string writeScreenPng(const std::string& path)
{
    FileWriter out(path);
    if (!out.ok())
        return out.error();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot write " + path + ": out of memory";
    }
    // Zero on the first pass; a later libpng error jumps back here with non-zero, and the return
    // skips commit().
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return out.ok() ? "cannot write " + path : out.error();
    }
    png_set_write_fn(png, &out, writeToFile, flushNothing);
    // Eight bits a pixel, so a row is 320 bytes, one palette index each.
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = static_cast<png_byte>(eightBit(screen.palette[i].red));
        colours[i].green = static_cast<png_byte>(eightBit(screen.palette[i].green));
        colours[i].blue = static_cast<png_byte>(eightBit(screen.palette[i].blue));
    }
    // The palette must be set before png_write_info, which writes it out.
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    // Row 199 starts at byte 63680 and ends the 64000.
    for (int y = 0; y < 200; ++y)
        png_write_row(png, screen.pixels.data() + 320 * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Reached only once the PNG is complete; error() is read afterwards so that it covers the
    // commit too.
    out.commit();
    return out.error();
}
