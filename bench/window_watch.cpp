// bench-window-watch: a window's pixels and the pointer's buttons, driven a
// line at a time from standard input, each answer one line on standard
// output, times in milliseconds of the wall clock (as a browser's
// performance.timeOrigin + performance.now() gives them, so that a bench can
// set them beside a page's):
//   bench-window-watch WINDOW_ID
//   move X Y       the pointer to window pixel (X, Y)             -> ok
//   quiet MS       waits until the window has not changed for MS  -> ok
//   mark           the window as it is now, to compare with       -> ok
//   press          button 1 down                                  -> pressed TIME
//   release        button 1 up                                    -> ok
//   changed MS     the first time within MS the window differs
//                  from the mark                                  -> changed TIME | none
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double wallMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<char> pixels(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> bytes(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-window-watch WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench-window-watch: no X display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    std::vector<char> mark;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string what;
        in >> what;
        if (what == "move") {
            int x = 0, y = 0, rootX = 0, rootY = 0;
            Window child = 0;
            in >> x >> y;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                                  &child);
            XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, 0);
            XSync(display, False);
            std::printf("ok\n");
        } else if (what == "quiet") {
            double ms = 0;
            in >> ms;
            auto last = pixels(display, window);
            for (double since = wallMs(); wallMs() - since < ms;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (auto now = pixels(display, window); now != last) {
                    last = std::move(now);
                    since = wallMs();
                }
            }
            std::printf("ok\n");
        } else if (what == "mark") {
            mark = pixels(display, window);
            std::printf("ok\n");
        } else if (what == "press" || what == "release") {
            XTestFakeButtonEvent(display, 1, what == "press" ? True : False, 0);
            XSync(display, False);
            if (what == "press")
                std::printf("pressed %.3f\n", wallMs());
            else
                std::printf("ok\n");
        } else if (what == "changed") {
            double ms = 0;
            in >> ms;
            const double start = wallMs();
            double at = -1;
            while (at < 0 && wallMs() - start < ms)
                if (pixels(display, window) != mark)
                    at = wallMs();
            if (at < 0)
                std::printf("none\n");
            else
                std::printf("changed %.3f\n", at);
        } else {
            std::printf("unknown %s\n", what.c_str());
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
