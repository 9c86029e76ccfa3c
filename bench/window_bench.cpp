// bench-window: a chess window measured from outside, under an X server
// (scripts/bench gives each program an Xvfb of its own):
//   bench-window [OPTIONS] NAME TITLE -- PROGRAM [ARGUMENT...]
// starts PROGRAM, waits for a window titled TITLE, lets it settle, and prints
// one line a figure: the time to the window, the CPU use of the program (and
// of the sound server) while it waits for input, the time from a button press
// to the changed pixels in the window (median and longest, with the pointer
// quiet and 1 ms after a pointer move), the first tone after a silence, and
// the program's peak resident memory.
// Options:
//   --targets game|bare|X1,Y1,X2,Y2  where to press: the game's pieces, the
//       middle of the bare window, or two pieces at window pixels (each press
//       chooses the other one; the pixels within 20 of it are watched)
//   --watch X,Y,W,H  the window pixels watched instead, for a program that
//       marks where the piece chosen may go
//   --idle SECONDS, --clicks N, --settle SECONDS, --dir DIR
//   --server-pid PID     the sound server, whose CPU use is measured too
//   --monitor SOURCE     a sound server's monitor source (parec records it):
//       the game's first tone after a silence is timed
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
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

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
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
            attributes.map_state == IsViewable && attributes.width > 50)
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

// The process that owns the window, when it says so (_NET_WM_PID).
std::optional<pid_t> windowPid(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && format == 32)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Nanoseconds each thread of the process has run on a core.
std::map<std::string, long long> threadNanoseconds(pid_t pid)
{
    std::map<std::string, long long> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return threads;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long onCpu = 0;
        if (in >> onCpu)
            threads[entry->d_name] = onCpu;
    }
    closedir(dir);
    return threads;
}

// The CPU time of a process over a stretch of time, its threads looked at
// every 100 ms: a thread that ends meanwhile (an audio thread, say) keeps
// what it used until its last look.
class CpuWatch {
public:
    explicit CpuWatch(pid_t pid) : pid(pid), start(threadNanoseconds(pid)) { look(); }
    void look()
    {
        for (const auto& [thread, ns] : threadNanoseconds(pid))
            seen[thread] = ns;
    }
    long long used() const
    {
        long long total = 0;
        for (const auto& [thread, ns] : seen) {
            const auto before = start.find(thread);
            total += ns - (before == start.end() ? 0 : before->second);
        }
        return total;
    }

private:
    pid_t pid;
    std::map<std::string, long long> start, seen;
};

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

// The sound a sound server plays, as its monitor source gives it through
// parec: when the last block that was not silent came in.
class SoundWatch {
public:
    explicit SoundWatch(const std::string& source)
    {
        int out[2];
        if (pipe(out) != 0)
            fail("no pipe");
        recorder = fork();
        if (recorder == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("parec", "parec", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                   "--latency-msec=1", ("--device=" + source).c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        reader = std::thread([this, fd = out[0]] {
            std::int16_t block[64];
            for (;;) {
                const ssize_t got = read(fd, block, sizeof block);
                if (got <= 0)
                    break;
                const auto now = Clock::now();
                for (ssize_t i = 0; i < got / 2; ++i)
                    if (std::abs(block[i]) > 256) {
                        const std::lock_guard lock(mutex);
                        heard = now;
                        break;
                    }
            }
            close(fd);
        });
    }
    ~SoundWatch()
    {
        kill(recorder, SIGTERM);
        waitpid(recorder, nullptr, 0);
        reader.join();
    }
    // Milliseconds from `since` to the first sound after it, -1 when none
    // came within a second.
    double firstSoundAfter(Clock::time_point since)
    {
        while (msSince(since) < 1000) {
            {
                const std::lock_guard lock(mutex);
                if (heard > since)
                    return std::chrono::duration<double, std::milli>(heard - since).count();
            }
            sleepMs(0.2);
        }
        return -1;
    }
    // Waits until nothing has sounded for `ms`.
    void waitForSilence(double ms)
    {
        for (;;) {
            Clock::time_point last;
            {
                const std::lock_guard lock(mutex);
                last = heard;
            }
            if (msSince(last) >= ms)
                return;
            sleepMs(20);
        }
    }

private:
    pid_t recorder = -1;
    std::thread reader;
    std::mutex mutex;
    Clock::time_point heard{};
};

struct Options {
    std::string targets = "game";
    std::string watch;
    double idleSeconds = 20, settleSeconds = -1;
    int clicks = 25;
    std::string dir = ".";
    pid_t serverPid = 0;
    std::string monitor;
    std::string name, title;
    std::vector<char*> command;
};

Options parseOptions(int argc, char** argv)
{
    Options o;
    int i = 1;
    const auto value = [&]() -> std::string {
        if (i + 1 >= argc)
            fail(std::string("no value for ") + argv[i]);
        return argv[++i];
    };
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2]; ++i) {
        const std::string option = argv[i];
        if (option == "--targets")
            o.targets = value();
        else if (option == "--watch")
            o.watch = value();
        else if (option == "--idle")
            o.idleSeconds = std::atof(value().c_str());
        else if (option == "--settle")
            o.settleSeconds = std::atof(value().c_str());
        else if (option == "--clicks")
            o.clicks = std::atoi(value().c_str());
        else if (option == "--dir")
            o.dir = value();
        else if (option == "--server-pid")
            o.serverPid = std::atoi(value().c_str());
        else if (option == "--monitor")
            o.monitor = value();
        else
            fail("unknown option " + option);
    }
    if (i + 3 > argc || std::strcmp(argv[i + 2], "--") != 0 || i + 3 == argc)
        fail("usage: bench-window [OPTIONS] NAME TITLE -- PROGRAM [ARGUMENT...]");
    o.name = argv[i];
    o.title = argv[i + 1];
    o.command.assign(argv + i + 3, argv + argc);
    o.command.push_back(nullptr);
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = parseOptions(argc, argv);
    const bool game = o.targets == "game";
    const bool bare = o.targets == "bare";
    int fixed[4] = {};
    if (!game && !bare &&
        std::sscanf(o.targets.c_str(), "%d,%d,%d,%d", &fixed[0], &fixed[1], &fixed[2], &fixed[3]) !=
            4)
        fail("bad --targets " + o.targets);

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("no X display");
    // Windows come and go while they are looked at: a window that has gone is
    // no error here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("no XTest extension");

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(o.dir.c_str()) != 0)
            _exit(127);
        if (FILE* null = std::freopen("/dev/null", "w", stdout))
            (void)null;
        execvp(o.command[0], o.command.data());
        _exit(127);
    }
    std::optional<Window> window;
    while (!window && msSince(started) < 20000) {
        window = findWindow(display, DefaultRootWindow(display), o.title.c_str());
        if (!window)
            sleepMs(2);
    }
    const double toWindow = msSince(started);
    if (!window) {
        kill(child, SIGKILL);
        fail("no window titled " + o.title);
    }
    // The game's title pause and the board's slide, then waiting for input.
    // The window may have been made anew meanwhile.
    sleepMs(1000 * (o.settleSeconds >= 0 ? o.settleSeconds : game ? 6 : 2));
    window = findWindow(display, DefaultRootWindow(display), o.title.c_str());
    if (!window) {
        kill(child, SIGKILL);
        fail("the window titled " + o.title + " has gone");
    }
    const pid_t pid = windowPid(display, *window).value_or(child);

    XWindowAttributes attributes;
    XGetWindowAttributes(display, *window, &attributes);
    int rootX = 0, rootY = 0;
    Window below = 0;
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                          &below);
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
    const auto button = [&](unsigned which, bool down) {
        XTestFakeButtonEvent(display, which, down ? True : False, 0);
        XFlush(display);
    };

    // Presses on two pieces in turn: the game's panel names the piece chosen,
    // a reference marks its square; the bare window changes colour.
    int targets[2][2] = {{windowX(141), windowY(150)}, {windowX(161), windowY(170)}};
    if (bare)
        targets[0][0] = targets[1][0] = attributes.width / 2,
        targets[0][1] = targets[1][1] = attributes.height / 2;
    if (!game && !bare)
        targets[0][0] = fixed[0], targets[0][1] = fixed[1], targets[1][0] = fixed[2],
        targets[1][1] = fixed[3];
    Rect watch{};
    if (!o.watch.empty() &&
        std::sscanf(o.watch.c_str(), "%d,%d,%d,%d", &watch.x, &watch.y, &watch.w, &watch.h) != 4)
        fail("bad --watch " + o.watch);
    const auto watchedFor = [&](int which) {
        if (!o.watch.empty())
            return watch;
        if (game)
            return Rect{windowX(32), windowY(56), windowX(80) - windowX(32),
                        windowY(64) - windowY(56)};
        const int x = std::max(0, targets[which][0] - 20), y = std::max(0, targets[which][1] - 20);
        return Rect{x, y, std::min(40, attributes.width - x), std::min(40, attributes.height - y)};
    };

    // Waiting for input, the pointer resting in the window, nobody touching
    // it for a while (the game closes its sound device after 2 s of silence).
    movePointer(targets[0][0], targets[0][1]);
    sleepMs(3000);
    CpuWatch program(pid), server(o.serverPid ? o.serverPid : pid);
    const auto idleStart = Clock::now();
    while (msSince(idleStart) < o.idleSeconds * 1000) {
        sleepMs(std::min(100.0, o.idleSeconds * 1000 - msSince(idleStart)));
        program.look();
        server.look();
    }
    const double idleNs = static_cast<double>((Clock::now() - idleStart).count());
    const double idleCpu = static_cast<double>(program.used()) / idleNs * 100.0;
    const double serverCpu =
        o.serverPid ? static_cast<double>(server.used()) / idleNs * 100.0 : 0.0;

    std::vector<double> quiet, afterMove;
    int unseen = 0;
    const auto press = [&](int which, bool moved) {
        movePointer(targets[which][0], targets[which][1]);
        sleepMs(300);
        if (moved) {
            movePointer(targets[which][0] + 3, targets[which][1] + 1);
            sleepMs(1);
        }
        const Rect watched = watchedFor(which);
        const std::vector<char> before = pixels(display, *window, watched);
        button(1, true);
        const auto pressed = Clock::now();
        double ms = -1;
        while (msSince(pressed) < 500) {
            if (pixels(display, *window, watched) != before) {
                ms = msSince(pressed);
                break;
            }
        }
        sleepMs(50);
        button(1, false);
        if (std::getenv("BENCH_WINDOW_DEBUG"))
            std::fprintf(stderr, "press %d at %d,%d in %dx%d: %.2f ms\n", which, targets[which][0],
                         targets[which][1], attributes.width, attributes.height, ms);
        return ms;
    };
    for (int i = 0; i < 2 * o.clicks; ++i) {
        const bool moved = i % 2 == 1;
        const double ms = press(i % 2, moved);  // a different piece each press
        if (ms < 0)
            ++unseen;
        else
            (moved ? afterMove : quiet).push_back(ms);
    }

    // The first tone after a silence: the knight chosen, a right press on an
    // empty square 1 ms after the pointer came there is refused with a tone.
    // Beside it the same press while the last tone has just died away.
    std::vector<double> toneAfterSilence, toneSoon;
    if (game && !o.monitor.empty()) {
        SoundWatch sound(o.monitor);
        const int empty[2] = {windowX(131 + 20 * 4 + 10), windowY(20 + 20 * 4 + 10)};
        for (int i = 0; i < 6; ++i) {
            const bool soon = i % 2 == 1;
            press(1, false);
            movePointer(empty[0], empty[1]);
            sound.waitForSilence(soon ? 100 : 4000);
            movePointer(empty[0] + 3, empty[1] + 1);
            sleepMs(1);
            button(3, true);
            const double ms = sound.firstSoundAfter(Clock::now());
            sleepMs(50);
            button(3, false);
            if (ms >= 0)
                (soon ? toneSoon : toneAfterSilence).push_back(ms);
            sound.waitForSilence(200);
        }
    }

    const long peak = peakKilobytes(pid);
    kill(child, SIGTERM);
    if (pid != child)
        kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40 && waitpid(child, &status, WNOHANG) == 0; ++i)
        sleepMs(50);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    XCloseDisplay(display);

    if (quiet.empty() || afterMove.empty())
        fail(o.name + ": no press showed in the window");
    const auto print = [&](const char* what, double value) {
        std::printf("%s %s %.3f\n", o.name.c_str(), what, value);
    };
    print("window_ms", toWindow);
    print("idle_cpu_percent", idleCpu);
    if (o.serverPid)
        print("server_cpu_percent", serverCpu);
    print("click_quiet_median_ms", median(quiet));
    print("click_quiet_max_ms", *std::max_element(quiet.begin(), quiet.end()));
    print("click_after_move_median_ms", median(afterMove));
    print("click_after_move_max_ms", *std::max_element(afterMove.begin(), afterMove.end()));
    print("presses_unseen", unseen);
    print("peak_rss_mb", static_cast<double>(peak) / 1024.0);
    if (!toneAfterSilence.empty())
        print("tone_after_silence_max_ms",
              *std::max_element(toneAfterSilence.begin(), toneAfterSilence.end()));
    if (!toneSoon.empty())
        print("tone_soon_max_ms", *std::max_element(toneSoon.begin(), toneSoon.end()));
    return 0;
}
