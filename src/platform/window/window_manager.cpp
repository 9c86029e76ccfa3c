// Whether a window manager runs on the window's display: X11 only.
#include "platform/window/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

// On X, full screen is the window manager's job; with none running (the
// root window names no EWMH window manager) SDL's request goes unheard, and
// the window is laid over the display by hand. libX11 is there whenever SDL
// runs on X, so it is loaded rather than linked.
bool withoutWindowManager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11)
        return false;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                      unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    const auto internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
    const auto getProperty =
        reinterpret_cast<GetWindowProperty>(SDL_LoadFunction(x11, "XGetWindowProperty"));
    const auto free = reinterpret_cast<Free>(SDL_LoadFunction(x11, "XFree"));
    bool none = false;
    if (internAtom && getProperty && free) {
        Display* display = info.info.x11.display;
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = getProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                       AnyPropertyType, &type, &format, &items, &after, &data);
        none = status == Success && items == 0;
        if (data)
            free(data);
    }
    SDL_UnloadObject(x11);
    return none;
}
