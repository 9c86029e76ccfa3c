// The FM chip's register writes handed to the page's sound
// (web/page-sound.js), and the program held back while the chip's clock runs
// ahead, so that a tone takes its time as on the old machine.
#include "platform/host.h"
#include "platform/web/web_host.h"

EM_JS(void, webFmWrite, (double seconds, int newBurst, int reg, int value),
      { Module.chess.fmWrite(seconds, newBurst, reg, value); });
// An FM register write made while the journal plays back: it sets the
// register, and sounds nothing.
EM_JS(void, webFmSet, (int reg, int value), { Module.chess.fmSet(reg, value); });

namespace {

// How far the FM chip's clock may run ahead of the wall clock before the
// program is held back.
constexpr double fmAheadMilliseconds = 20;

}  // namespace

// A write after a silence starts a new burst, which the page's sound plays a
// little after it has it; the writes of a burst keep their chip-time spacing.
void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    if (replaying()) {
        webFmSet(reg, value);
        return;
    }
    const double t = now();
    const double due = page.fmWallAnchor + (chipMicroseconds - page.fmChipAnchor) / 1000.0;
    const bool newBurst = !page.fmAnchored || due < t;
    if (newBurst) {
        page.fmAnchored = true;
        page.fmChipAnchor = chipMicroseconds;
        page.fmWallAnchor = t;
    }
    webFmWrite((chipMicroseconds - page.fmChipAnchor) / 1e6, newBurst, reg, value);
}

void hostFmClock(std::int64_t chipMicroseconds)
{
    if (!page.fmAnchored || replaying())
        return;
    const double due = page.fmWallAnchor + (chipMicroseconds - page.fmChipAnchor) / 1000.0;
    while (due - now() > fmAheadMilliseconds)
        waitFor(due - now() - fmAheadMilliseconds / 2);
}
