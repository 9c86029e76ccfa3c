// bench-window: the window program measured from outside, under an X server
// (scripts/bench runs it in Xvfb), beside the bare SDL2 window of
// bare_window.cpp, both with the audio device open:
//   bench-window NAME PROGRAM WINDOW_TITLE DATA_DIR IDLE_SECONDS CLICKS
// starts PROGRAM in DATA_DIR, lets it settle, and prints one line a figure:
// its CPU use while it waits for input over IDLE_SECONDS (per cent of one
// core), the time from a button press to the changed pixels in the window
// (median and longest of CLICKS presses, quiet and 1 ms after a pointer
// movement), and its peak resident memory. For the game a press chooses a
// piece, whose name then shows in the panel; the bare window changes colour.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/picture_rect.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "bench-window: %s\n", message.c_str());
    std::exit(1);
}

std::optional<Window> findWindow(Display* display, Window parent, const char* title)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
        if (!found)
            found = findWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// Nanoseconds the process has run on a core, all its threads together.
long long cpuNanoseconds(pid_t pid)
{
    long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long onCpu = 0;
        if (in >> onCpu)
            total += onCpu;
    }
    closedir(dir);
    return total;
}

long peakKilobytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

using Rect = PictureRect;

std::vector<char> pixels(Display* display, Window window, const Rect& r)
{
    XImage* image = XGetImage(display, window, r.x, r.y, static_cast<unsigned>(r.w),
                              static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> bytes(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        fail("usage: bench-window NAME PROGRAM WINDOW_TITLE DATA_DIR IDLE_SECONDS CLICKS");
    char* absolute = realpath(argv[2], nullptr);
    if (!absolute)
        fail(std::string("no program ") + argv[2]);
    const std::string name = argv[1], program = absolute, title = argv[3], data = argv[4];
    std::free(absolute);
    const double idleSeconds = std::atof(argv[5]);
    const int clicks = std::atoi(argv[6]);
    const bool game = title != "Bare";

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("no X display");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("no XTest extension");

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(data.c_str()) != 0)
            _exit(127);
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // an audio device wherever this runs
        if (FILE* null = std::freopen("/dev/null", "w", stdout))
            (void)null;
        execl(program.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    std::optional<Window> window;
    for (int i = 0; i < 200 && !window; ++i) {
        sleepMs(50);
        window = findWindow(display, DefaultRootWindow(display), title.c_str());
    }
    if (!window) {
        kill(pid, SIGKILL);
        fail("no window titled " + title);
    }
    // The game's title pause and the board's slide, then waiting for input.
    // The window may have been made anew meanwhile.
    sleepMs(game ? 6000 : 1000);
    window = findWindow(display, DefaultRootWindow(display), title.c_str());
    if (!window) {
        kill(pid, SIGKILL);
        fail("the window titled " + title + " has gone");
    }

    XWindowAttributes attributes;
    XGetWindowAttributes(display, *window, &attributes);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                          &child);
    const Rect picture = pictureRect(attributes.width, attributes.height);
    // Screen pixel (x, y) of the game's 320x200 screen in window coordinates.
    const auto windowX = [&](double x) {
        return picture.x + static_cast<int>(x * picture.w / 320);
    };
    const auto windowY = [&](double y) {
        return picture.y + static_cast<int>(y * picture.h / 200);
    };
    const auto movePointer = [&](int x, int y) {
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX + x, rootY + y, 0);
        XFlush(display);
    };

    // Waiting for input, the pointer resting in the window.
    movePointer(windowX(141), windowY(150));
    sleepMs(500);
    const long long cpuBefore = cpuNanoseconds(pid);
    const auto idleStart = Clock::now();
    sleepMs(idleSeconds * 1000);
    const double idleCpu = static_cast<double>(cpuNanoseconds(pid) - cpuBefore) /
                           static_cast<double>((Clock::now() - idleStart).count()) * 100.0;

    // Presses on player 1's pawn and knight in turn: the panel names the
    // piece chosen. The bare window is pressed anywhere.
    const Rect watched =
        game ? Rect{windowX(32), windowY(56), windowX(80) - windowX(32), windowY(64) - windowY(56)}
             : Rect{attributes.width / 2 - 8, attributes.height / 2 - 8, 16, 16};
    const int targets[2][2] = {{windowX(141), windowY(150)}, {windowX(161), windowY(170)}};
    std::vector<double> quiet, afterMove;
    int unseen = 0;
    for (int i = 0; i < 2 * clicks; ++i) {
        const bool moved = i % 2 == 1;
        const int* target = targets[i % 2];  // a different piece each press
        movePointer(target[0], target[1]);
        sleepMs(300);
        if (moved) {
            movePointer(target[0] + 3, target[1] + 1);
            sleepMs(1);
        }
        const std::vector<char> before = pixels(display, *window, watched);
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        const auto pressed = Clock::now();
        double ms = -1;
        while (Clock::now() - pressed < std::chrono::milliseconds(500)) {
            if (pixels(display, *window, watched) != before) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                break;
            }
        }
        sleepMs(50);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        if (std::getenv("BENCH_WINDOW_DEBUG"))
            std::fprintf(stderr, "press %d at %d,%d in %dx%d watching %d,%d %dx%d: %.2f ms\n", i,
                         target[0], target[1], attributes.width, attributes.height, watched.x,
                         watched.y, watched.w, watched.h, ms);
        if (ms < 0)
            ++unseen;
        else
            (moved ? afterMove : quiet).push_back(ms);
    }
    const long peak = peakKilobytes(pid);
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        sleepMs(50);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    XCloseDisplay(display);

    if (quiet.empty() || afterMove.empty())
        fail(name + ": no press showed in the window");
    std::printf("%s idle_cpu_percent %.3f\n", name.c_str(), idleCpu);
    std::printf("%s click_quiet_median_ms %.2f\n", name.c_str(), median(quiet));
    std::printf("%s click_quiet_max_ms %.2f\n", name.c_str(),
                *std::max_element(quiet.begin(), quiet.end()));
    std::printf("%s click_after_move_median_ms %.2f\n", name.c_str(), median(afterMove));
    std::printf("%s click_after_move_max_ms %.2f\n", name.c_str(),
                *std::max_element(afterMove.begin(), afterMove.end()));
    std::printf("%s presses_unseen %d\n", name.c_str(), unseen);
    std::printf("%s peak_rss_mb %.1f\n", name.c_str(), static_cast<double>(peak) / 1024.0);
    return 0;
}
