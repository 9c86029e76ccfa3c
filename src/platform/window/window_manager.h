// The window host asks whether a window manager looks after its window; full
// screen and the minimum size are otherwise the host's own job.
#pragma once

struct SDL_Window;

// True on an X display where no EWMH window manager runs; false when one
// runs or the display is not X.
bool withoutWindowManager(SDL_Window* window);
