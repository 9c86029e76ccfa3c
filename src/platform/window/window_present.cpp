// The window's picture: the screen in 4:3, sharp, with the sign of the sound
// switched off, presented when something changed and no more often than
// the display refreshes.
#include <algorithm>
#include <array>

#include "platform/machine/board_labels.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/picture_rect.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_picture.h"
#include "platform/window/opl_audio.h"
#include "platform/window/window.h"

namespace {

// The sign shown while the sound is off: a loudspeaker and a cross, in the
// screen's right margin beside the board's last row, where the game writes
// nothing ('#' grey, 'x' red).
constexpr std::array<const char*, 11> muteSign = {
    "    ##       ", "   ###       ", "  ####       ", "######  x   x",
    "######   x x ", "######    x  ", "######   x x ", "######  x   x",
    "  ####       ", "   ###       ", "    ##       ",
};
constexpr int muteSignLeft = 303, muteSignTop = 164;

void drawMuteSign(std::uint32_t* picture)
{
    for (std::size_t row = 0; row < muteSign.size(); ++row)
        for (std::size_t col = 0; muteSign[row][col] != '\0'; ++col) {
            const char c = muteSign[row][col];
            if (c != ' ')
                picture[(muteSignTop + row) * 320 + muteSignLeft + col] =
                    c == '#' ? 0xFFB4B4B4u : 0xFFE03C3Cu;
        }
}

void makeSharpTexture(int outputWidth, int outputHeight)
{
    const SDL_Rect rect = windowPictureRect(outputWidth, outputHeight);
    const int scale = std::max({1, (rect.w + 319) / 320, (rect.h + 199) / 200});
    if (scale == win.sharpScale && win.sharpTexture)
        return;
    if (win.sharpTexture)
        SDL_DestroyTexture(win.sharpTexture);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    win.sharpTexture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, 320 * scale, 200 * scale);
    win.sharpScale = win.sharpTexture ? scale : 0;
}

std::uint32_t argbOf(const Rgb6& c)
{
    const auto eight = [](int v) { return static_cast<std::uint32_t>(eightBit(v)); };
    return 0xFF000000u | eight(c.red) << 16 | eight(c.green) << 8 | eight(c.blue);
}

// The size in pixels of what the window shows. The renderer's output size
// is taken, but never larger than the window in pixels: without a window
// manager, full screen leaves the window at its size while the renderer takes
// it to be the whole display.
void outputSize(int& width, int& height)
{
    SDL_GetRendererOutputSize(win.renderer, &width, &height);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(win.window, &w, &h);
    if (w > 0 && h > 0) {
        width = std::min(width, w);
        height = std::min(height, h);
    }
}

void presentThroughRenderer();

}  // namespace

// The window's 4:3 picture, as an SDL rectangle.
SDL_Rect windowPictureRect(int width, int height)
{
    const PictureRect r = labelledPictureRect(width, height, win.coordinates);
    return {r.x, r.y, r.w, r.h};
}

void present()
{
    pictureOfScreen(win.argb.data(), argbOf, win.shownPointerX, win.shownPointerY, !win.byKeyboard);
    if (const std::optional<int> square = windowWords().cursorSquare())
        drawSquareFrame(win.argb.data(), *square, argbOf(Rgb6{63, 52, 19}), argbOf(Rgb6{0, 0, 0}));
    if (audioMuted()) {
        drawMuteSign(win.argb.data());
        if (win.shownPointerX >= 0)  // the pointer stays on top
            drawPointerArrow(win.argb.data(), win.shownPointerX, win.shownPointerY,
                             argbOf(Rgb6{0, 0, 0}), argbOf(Rgb6{63, 63, 63}));
    }
    if (win.surfacePicture)
        win.surfacePicture->present(win.window, win.argb.data(), win.mustPresent);
    else
        presentThroughRenderer();
    win.lastPresent = Clock::now();
    if (screen.changed)
        windowWords().changed();
    if (screen.changed || win.mustPresent)
        win.lastScreenPresent = win.lastPresent;
    screen.changed = false;
    win.mustPresent = false;
}

namespace {

void presentThroughRenderer()
{
    SDL_UpdateTexture(win.screenTexture, nullptr, win.argb.data(), 320 * 4);

    int outputWidth = 0, outputHeight = 0;
    outputSize(outputWidth, outputHeight);
    makeSharpTexture(outputWidth, outputHeight);
    const SDL_Rect rect = windowPictureRect(outputWidth, outputHeight);
    if (win.sharpTexture) {
        SDL_SetRenderTarget(win.renderer, win.sharpTexture);
        SDL_RenderCopy(win.renderer, win.screenTexture, nullptr, nullptr);
        SDL_SetRenderTarget(win.renderer, nullptr);
    }
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    if (win.coordinates) {
        std::vector<SDL_Rect> dots;
        for (const PictureRect& d : labelDots(outputWidth, outputHeight))
            dots.push_back({d.x, d.y, d.w, d.h});
        const std::uint32_t c = labelColour;
        SDL_SetRenderDrawColor(win.renderer, c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, 255);
        SDL_RenderFillRects(win.renderer, dots.data(), static_cast<int>(dots.size()));
    }
    SDL_RenderCopy(win.renderer, win.sharpTexture ? win.sharpTexture : win.screenTexture, nullptr,
                   &rect);
    SDL_RenderPresent(win.renderer);
}

}  // namespace

bool presentDue()
{
    const bool arrowDue = win.byKeyboard ? win.shownPointerX != -1
                                         : pointerMoved(win.shownPointerX, win.shownPointerY);
    return screen.changed || win.mustPresent || arrowDue;
}

// When the next present may come: once per display refresh, but a changed
// screen waits only for the last present of a changed screen, so that a click
// right after a pointer movement shows at once.
Clock::time_point nextPresentAt()
{
    const bool screenChanged = screen.changed || win.mustPresent;
    return (screenChanged ? win.lastScreenPresent : win.lastPresent) + win.refreshInterval;
}

// Presents only when something changed, and not before it may.
void presentIfDue()
{
    if (presentDue() && Clock::now() >= nextPresentAt())
        present();
}
