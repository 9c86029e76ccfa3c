// The SDL window: opened hidden, at its size (--scale, else as it was left),
// with the game's icon, shown once it can be drawn in; full screen on and
// off, with or without a window manager; closed.
#include <algorithm>

#include "platform/machine/mouse_driver.h"
#include "platform/platform.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "window_icon.inc"  // made from the art by makepics: windowIconSize, windowIcon

Window win;

namespace {

// The window's size at start: --scale, else as it was left, else three times
// 320x240, within the display.
void startSize(const Options& options, const WindowSettings& settings, int& width, int& height)
{
    width = 960;
    height = 720;
    if (options.scale > 0) {
        width = 320 * options.scale;
        height = 240 * options.scale;
    } else if (settings.width > 0) {
        width = settings.width;
        height = settings.height;
    }
    SDL_Rect usable{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (width > usable.w || height > usable.h)) {
        width = std::max(smallestWindowWidth, std::min(usable.w, usable.h * 4 / 3) / 4 * 4);
        height = std::max(smallestWindowHeight, width * 3 / 4);
    }
}

void setWindowIcon()
{
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(windowIcon.data()), windowIconSize, windowIconSize, 32,
        windowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
        SDL_SetWindowIcon(win.window, icon);
        SDL_FreeSurface(icon);
    }
}

}  // namespace

void setFullscreen(bool on)
{
    if (on == win.fullscreen)
        return;
    win.fullscreen = on;
    if (on && withoutWindowManager(win.window)) {
        SDL_GetWindowPosition(win.window, &win.windowedX, &win.windowedY);
        SDL_Rect display{0, 0, 0, 0};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(win.window)), &display);
        win.coverDisplay = true;
        SDL_SetWindowBordered(win.window, SDL_FALSE);
        SDL_SetWindowPosition(win.window, display.x, display.y);
        SDL_SetWindowSize(win.window, display.w, display.h);
    } else if (!on && win.coverDisplay) {
        win.coverDisplay = false;
        SDL_SetWindowBordered(win.window, SDL_TRUE);
        SDL_SetWindowSize(win.window, win.windowedWidth, win.windowedHeight);
        SDL_SetWindowPosition(win.window, win.windowedX, win.windowedY);
    } else {
        SDL_SetWindowFullscreen(win.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!on)
            SDL_SetWindowSize(win.window, win.windowedWidth, win.windowedHeight);
    }
    win.mustPresent = true;
}

// Takes in events until the window has been drawn on the screen (a window
// manager may take a while to show it), or for two seconds at most.
void waitUntilExposed()
{
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!win.exposed && Clock::now() < deadline) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 10))
            handle(event);
        endOnStopSignal();
    }
}

void openWindow(const Options& options, const WindowSettings& settings)
{
    int width = 0, height = 0;
    startSize(options, settings, width, height);
    win.windowedWidth = width;
    win.windowedHeight = height;
    // Made hidden: the renderer may make the window anew, and it is shown
    // only when it can be drawn in.
    win.window =
        SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!win.window)
        fatalError("Cannot open the window", SDL_GetError());
    win.coordinates = options.coordinates.value_or(settings.coordinates);
    if (options.renderer == Options::Renderer::software) {
        // Into the window's own pixels, without OpenGL behind them: a few
        // megabytes where OpenGL (in software above all) takes a hundred,
        // and only the rows that changed go to the display.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SurfacePicture picture; picture.usable(win.window)) {
            picture.showLabels(win.coordinates);
            win.surfacePicture = picture;
        }
    } else {
        win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!win.surfacePicture) {
        if (!win.renderer)
            win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
        if (!win.renderer)
            fatalError("Cannot draw in the window", SDL_GetError());
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        win.screenTexture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, 320, 200);
        if (!win.screenTexture)
            fatalError("Cannot draw in the window", SDL_GetError());
    }
    // After the renderer, which may have made the window anew without it.
    SDL_SetWindowMinimumSize(win.window, smallestWindowWidth, smallestWindowHeight);
    setWindowIcon();
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30)
        win.refreshInterval = std::chrono::microseconds(1000000 / mode.refresh_rate);
    SDL_ShowCursor(SDL_DISABLE);  // the driver draws its own pointer
    SDL_StartTextInput();
    SDL_ShowWindow(win.window);
    // --scale asks for a window: it wins over a full screen remembered.
    if (options.fullscreen.value_or(options.scale == 0 && settings.fullscreen))
        setFullscreen(true);
    waitUntilExposed();
    present();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    pointerAt(x, y);
}

WindowSettings windowSettings()
{
    return {win.windowedWidth, win.windowedHeight, win.fullscreen, win.coordinates};
}

void closeWindow()
{
    if (win.sharpTexture)
        SDL_DestroyTexture(win.sharpTexture);
    if (win.screenTexture)
        SDL_DestroyTexture(win.screenTexture);
    if (win.renderer)
        SDL_DestroyRenderer(win.renderer);
    if (win.window)
        SDL_DestroyWindow(win.window);
    SDL_Quit();
}
