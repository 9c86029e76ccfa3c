// What the two hosts a person plays on, the window and the page, share: the
// local clock and the text screen (live_host.cpp gives the host's calls for
// them), whether the pointer has moved, and the pace of the video memory.
#pragma once

#include <cstddef>

// Whether the mouse driver's pointer is not where the picture last drew it
// (shownX, shownY; -1 while it was hidden).
bool pointerMoved(int shownX, int shownY);

// Grab and put run at the speed of the original machine's video memory, so
// that the board's slide is seen.
class VideoPace {
public:
    // Counts a transfer of `bytes`. Short transfers run ahead; a long run of
    // them waits for the video memory: `waitFor(milliseconds)` is called
    // until it is done by `now()`, the milliseconds of a steady clock.
    template <class Now, class WaitFor> void transfer(std::size_t bytes, Now now, WaitFor waitFor)
    {
        if (!mustWait(now(), bytes))
            return;
        for (double left = busyUntil - now(); left > 0; left = busyUntil - now())
            waitFor(left);
    }

private:
    bool mustWait(double now, std::size_t bytes);
    double busyUntil = 0;
};
