// The window's picture drawn into the window's own pixels.
#include "platform/window/surface_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Scales a 320x200 picture into a window's surface in two passes, redoing only what changed.
// present calls layOut when the window's size differs from the stored one, and layOut has taps
// work out, for each output column and row, which two screen pixels to mix. Changed screen rows
// are first stretched sideways into `stretched`, then pairs of those rows are mixed downwards into
// the surface. `last` and `stretched` carry over between calls, so unchanged rows need no work.
constexpr int screenWidth = 320, screenHeight = 200;

// The two colours mixed, `weight` of 256 of the second.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    if (weight == 0 || a == b)
        return a;
    const std::uint32_t keep = 256 - weight;
    // Red and blue share one multiplication: the weights sum to 256, so each product stays within
    // 16 bits and cannot spill into the other. Blue 0 and 255 at weight 64 give 255 * 64 >> 8 =
    // 63.
    const std::uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
    const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
    return 0xFF000000u | (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

// The masks must match the layout of `argb`, because present copies pixels into the surface
// unconverted.
bool drawable(const SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

}  // namespace

bool SurfacePicture::usable(SDL_Window* window)
{
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface && drawable(surface);
}

// As the renderer samples a picture `scale` times as large as the screen,
// each pixel at its centre between its two nearest neighbours.
std::vector<SurfacePicture::Tap> SurfacePicture::taps(int screenSize, int outputSize, int scale)
{
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(outputSize, 0)));
    const int large = screenSize * scale;
    for (int i = 0; i < outputSize; ++i) {
        // For 320 pixels, scale 3 and 800 outputs, `large` is 960. Output 1 falls at 1.3, between
        // copies 1 and 2 of screen pixel 0, so no mixing; output 2 falls at 2.5, between pixels 0
        // and 1, weight 128.
        const double at = std::max(0.0, (i + 0.5) * large / outputSize - 0.5);
        const int near = std::min(static_cast<int>(at), large - 1);
        const int next = std::min(near + 1, large - 1);
        const double part = at - near;
        Tap& t = taps[static_cast<std::size_t>(i)];
        t.first = near / scale;
        t.second = next / scale;
        t.weight = t.first == t.second ? 0 : static_cast<std::uint32_t>(std::lround(part * 256));
        // A part close to 1 rounds to 256, which is the second pixel alone; weight 0 lets present
        // copy it plainly.
        if (t.weight == 256)
            t = {t.second, t.second, 0};
    }
    return taps;
}

void SurfacePicture::layOut(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    rect = labelledPictureRect(width, height, labels);
    // Rounded up, so the enlarged screen is at least as large as the picture: 800x600 gives 3 both
    // ways.
    const int scale = std::max(
        {1, (rect.w + screenWidth - 1) / screenWidth, (rect.h + screenHeight - 1) / screenHeight});
    columns = taps(screenWidth, rect.w, scale);
    rows = taps(screenHeight, rect.h, scale);
    stretched.assign(static_cast<std::size_t>(screenHeight) * std::max(rect.w, 0), 0);
    // The stretched rows were just zeroed, so an empty `last` marks all of them as changed.
    last.clear();
}

void SurfacePicture::present(SDL_Window* window, const std::uint32_t* argb, bool whole)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || !drawable(surface))
        return;
    // Never larger than the window in pixels: without a window manager, full
    // screen leaves the window at its size.
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    w = std::min(w, surface->w);
    h = std::min(h, surface->h);
    if (w != width || h != height) {
        layOut(w, h);
        whole = true;
    }
    if (rect.w <= 0 || rect.h <= 0)
        return;
    // The screen rows that changed, stretched to the picture's width.
    std::vector<bool> changed(screenHeight, whole || last.empty());
    for (int y = 0; y < screenHeight; ++y) {
        const std::uint32_t* row = argb + static_cast<std::ptrdiff_t>(y) * screenWidth;
        // With `last` empty each row is already marked, so the comparison never reads from it.
        if (!changed[y] &&
            std::memcmp(row, last.data() + static_cast<std::ptrdiff_t>(y) * screenWidth,
                        screenWidth * sizeof *row) == 0)
            continue;
        changed[y] = true;
        std::uint32_t* out = stretched.data() + static_cast<std::ptrdiff_t>(y) * rect.w;
        for (int x = 0; x < rect.w; ++x) {
            const Tap& t = columns[static_cast<std::size_t>(x)];
            out[x] = mix(row[t.first], row[t.second], t.weight);
        }
    }
    last.assign(argb, argb + screenWidth * screenHeight);

    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    // The pitch counts bytes and may exceed the row's pixels, hence the byte pointer.
    const auto line = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(pixels +
                                                static_cast<std::ptrdiff_t>(y) * surface->pitch);
    };
    // Blackened before the picture is drawn over it; a partial present leaves the bars alone.
    if (whole)
        for (int y = 0; y < h; ++y)
            std::fill(line(y), line(y) + w, 0xFF000000u);
    if (whole && labels)
        for (const PictureRect& d : labelDots(w, h))
            for (int y = d.y; y < d.y + d.h && y < h; ++y)
                std::fill(line(y) + std::min(d.x, w), line(y) + std::min(d.x + d.w, w),
                          labelColour);
    int top = h, bottom = -1;
    for (int y = 0; y < rect.h; ++y) {
        const Tap& t = rows[static_cast<std::size_t>(y)];
        // An output row depends on two screen rows, so a change in either redraws it; the
        // unchanged one is still in `stretched` from an earlier call.
        if (!changed[t.first] && !changed[t.second])
            continue;
        const std::uint32_t* a = stretched.data() + static_cast<std::ptrdiff_t>(t.first) * rect.w;
        const std::uint32_t* b = stretched.data() + static_cast<std::ptrdiff_t>(t.second) * rect.w;
        std::uint32_t* out = line(rect.y + y) + rect.x;
        if (t.weight == 0)
            std::memcpy(out, a, static_cast<std::size_t>(rect.w) * sizeof *out);
        else
            for (int x = 0; x < rect.w; ++x)
                out[x] = mix(a[x], b[x], t.weight);
        top = std::min(top, rect.y + y);
        bottom = std::max(bottom, rect.y + y);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (whole) {
        SDL_UpdateWindowSurface(window);
    } else if (bottom >= top) {
        // One rectangle spans the first to the last redrawn row, untouched rows between included:
        // rows 30 and 90 give a height of 61.
        const SDL_Rect changedRows{rect.x, top, rect.w, bottom - top + 1};
        SDL_UpdateWindowSurfaceRects(window, &changedRows, 1);
    }
}
