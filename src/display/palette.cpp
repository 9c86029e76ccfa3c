// The start-up palette: the mode's default colours with a ramp of reds in
// entries 66..81 and a ramp of greys in 100..150.
#include "display/palette.h"

#include "platform/platform.h"

void setStartupPalette()
{
    resetPalette();
    for (int i = 66; i <= 81; ++i)
        setPaletteEntry(i, 10 + 3 * (i - 66));  // red only: 10, 13, ..., 55
    for (int i = 100; i <= 150; ++i) {
        const long g = i - 100;
        setPaletteEntry(i, g + 256 * g + 65536 * g);
    }
}
