// The start-up palette: the mode's default colours with a ramp of reds in
// entries 66..81 and a ramp of greys in 100..150.
#include "display/palette.h"

#include "platform/platform.h"
#include "shared/palettes.h"

void setStartupPalette()
{
    using namespace startupPalette;
    resetPalette();
    for (int i = redFirst; i <= redLast; ++i)
        setPaletteEntry(i, redLevel(i));  // red only
    for (int i = greyFirst; i <= greyLast; ++i) {
        const long g = greyLevel(i);
        setPaletteEntry(i, g + 256 * g + 65536 * g);
    }
}
