// The picture handed to the page (web/page-picture.js), which lays it out.
#include "platform/machine/screen.h"
#include "platform/machine/screen_picture.h"
#include "platform/program.h"
#include "platform/web/web_host.h"

EM_JS(void, webShow, (const std::uint8_t* rgba),
      { Module.chess.show(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4)); });

void present()
{
    // The page takes bytes red, green, blue, alpha.
    const auto rgbaOf = [](const Rgb6& c) {
        return 0xFF000000u | std::uint32_t(eightBit(c.blue)) << 16 |
               std::uint32_t(eightBit(c.green)) << 8 | std::uint32_t(eightBit(c.red));
    };
    pictureOfScreen(page.rgba.data(), rgbaOf, page.shownPointerX, page.shownPointerY,
                    !page.byTouch);
    if (page.moreContrast && programView().inPlay)
        outlinePieces(page.rgba.data(), rgbaOf);
    if (const std::optional<int> square = page.cursor.square())
        drawSquareFrame(page.rgba.data(), *square, rgbaOf(Rgb6{63, 52, 19}), rgbaOf(Rgb6{0, 0, 0}));
    webShow(reinterpret_cast<const std::uint8_t*>(page.rgba.data()));
    page.teller.changed();
    screen.changed = false;
    page.mustPresent = false;
    page.lastPresent = now();
}

bool presentDue()
{
    const bool arrowDue = page.byTouch ? page.shownPointerX != -1
                                       : pointerMoved(page.shownPointerX, page.shownPointerY);
    return screen.changed || page.mustPresent || arrowDue;
}

void presentIfDue()
{
    // With less motion asked for, the board's slide into place is not shown,
    // only where it stops.
    if (page.lessMotion && programView().sliding)
        return;
    if (presentDue() && now() - page.lastPresent >= refreshMilliseconds)
        present();
}

// What the page's reader asks of the picture (CSS prefers-reduced-motion,
// prefers-contrast: more or forced-colors).
extern "C" EMSCRIPTEN_KEEPALIVE void webSeeIt(int lessMotion, int moreContrast)
{
    page.lessMotion = lessMotion != 0;
    page.moreContrast = moreContrast != 0;
    page.mustPresent = true;
}
