// The window host: the screen in an SDL2 window, sharp and in 4:3, with the
// keyboard, the system mouse behind the mouse driver, the local clock and the
// pacing that keeps the game from burning a core while it waits.
#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/live/live_host.h"
#include "platform/machine/control.h"
#include "platform/machine/file_reader.h"
#include "platform/machine/file_writer.h"
#include "platform/machine/key_names.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/picture_check.h"
#include "platform/machine/picture_rect.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_picture.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "platform/script/input_record.h"
#include "platform/script/journal.h"
#include "platform/script/script_player.h"
#include "platform/start/data_dir.h"
#include "platform/window/opl_audio.h"
#include "platform/window/options.h"
#include "platform/window/quiet_stderr.h"
#include "platform/window/session_journal.h"
#include "platform/window/settings.h"
#include "platform/window/surface_picture.h"
#include "platform/window/window_manager.h"
#include "window_icon.inc"  // made from the art by makepics: windowIconSize, windowIcon

namespace {

using Clock = std::chrono::steady_clock;

// The key poll's waits (session_clock.h).
constexpr auto pollWait = std::chrono::milliseconds(pollWaitMilliseconds);
constexpr auto idleAfter = std::chrono::milliseconds(idleAfterMilliseconds);
// A stop signal does not wake the wait for events: the longest wait, so that
// SIGTERM ends the program this soon even while it sleeps idle.
constexpr int longestWaitMs = 40;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // --renderer software: drawn straight into the window's pixels, else
    // through the renderer and its textures.
    std::optional<SurfacePicture> surfacePicture;
    SDL_Texture* screenTexture = nullptr;  // 320x200, filled from the palette
    SDL_Texture* sharpTexture = nullptr;   // a whole multiple of it, scaled smoothly to the window
    int sharpScale = 0;
    std::array<std::uint32_t, 320 * 200> argb{};
    Clock::duration refreshInterval = std::chrono::microseconds(16667);
    Clock::time_point lastPresent{};
    Clock::time_point lastScreenPresent{};  // the last present of a changed screen
    VideoPace video;
    bool mustPresent = true;                     // the window needs drawing whatever the screen did
    int shownPointerX = -1, shownPointerY = -1;  // where the pointer was last drawn, -1 hidden
    bool fullscreen = false;
    bool coverDisplay = false;  // full screen made by hand, with no window manager to do it
    int windowedWidth = 0, windowedHeight = 0;  // the size to go back to from full screen
    int windowedX = 0, windowedY = 0;
    bool exposed = false;      // the window has been drawn on the screen since it was shown
    bool swallowText = false;  // the text of an Alt+M key is not typed
    bool overPicture = true;   // the mouse is over the picture, not over a black bar
    Clock::time_point lastInput{};
    IdlePoll idle;
};

// The window's title, as the menu entry names the game.
constexpr const char* windowTitle = "Chess for Two";

// The sign shown while the sound is off: a loudspeaker and a cross, in the
// screen's right margin beside the board's last row, where the game writes
// nothing ('#' grey, 'x' red).
constexpr std::array<const char*, 11> muteSign = {
    "    ##       ", "   ###       ", "  ####       ", "######  x   x",
    "######   x x ", "######    x  ", "######   x x ", "######  x   x",
    "  ####       ", "   ###       ", "    ##       ",
};
constexpr int muteSignLeft = 303, muteSignTop = 164;

void drawMuteSign(std::uint32_t* picture)
{
    for (std::size_t row = 0; row < muteSign.size(); ++row)
        for (std::size_t col = 0; muteSign[row][col] != '\0'; ++col) {
            const char c = muteSign[row][col];
            if (c != ' ')
                picture[(muteSignTop + row) * 320 + muteSignLeft + col] =
                    c == '#' ? 0xFFB4B4B4u : 0xFFE03C3Cu;
        }
}

Window win;

// SIGTERM or SIGINT: the program ends at the next look at its input.
volatile std::sig_atomic_t stopSignal = 0;
// While the fatal message box is up, a signal ends the program at once.
volatile std::sig_atomic_t messageBoxUp = 0;

extern "C" void onStopSignal(int signal)
{
    if (messageBoxUp) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    stopSignal = signal;
}

// SDL shows its message box from a process of its own: made while the box is
// up, that process ends when this one does, whatever ends it.
extern "C" void inForkedChild()
{
    if (messageBoxUp) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1)
            _exit(1);
    }
}

void endOnStopSignal()
{
    if (stopSignal)
        leaveProgram();
}

// The window's 4:3 picture, as an SDL rectangle.
SDL_Rect windowPictureRect(int width, int height)
{
    const PictureRect r = pictureRect(width, height);
    return {r.x, r.y, r.w, r.h};
}

void makeSharpTexture(int outputWidth, int outputHeight)
{
    const SDL_Rect rect = windowPictureRect(outputWidth, outputHeight);
    const int scale = std::max({1, (rect.w + 319) / 320, (rect.h + 199) / 200});
    if (scale == win.sharpScale && win.sharpTexture)
        return;
    if (win.sharpTexture)
        SDL_DestroyTexture(win.sharpTexture);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    win.sharpTexture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, 320 * scale, 200 * scale);
    win.sharpScale = win.sharpTexture ? scale : 0;
}

std::uint32_t argbOf(const Rgb6& c)
{
    const auto eight = [](int v) { return static_cast<std::uint32_t>(eightBit(v)); };
    return 0xFF000000u | eight(c.red) << 16 | eight(c.green) << 8 | eight(c.blue);
}

// The size in pixels of what the window shows. The renderer's output size
// is taken, but never larger than the window in pixels: without a window
// manager, full screen leaves the window at its size while the renderer takes
// it to be the whole display.
void outputSize(int& width, int& height)
{
    SDL_GetRendererOutputSize(win.renderer, &width, &height);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(win.window, &w, &h);
    if (w > 0 && h > 0) {
        width = std::min(width, w);
        height = std::min(height, h);
    }
}

void presentThroughRenderer();

void present()
{
    pictureOfScreen(win.argb.data(), argbOf, win.shownPointerX, win.shownPointerY);
    if (audioMuted()) {
        drawMuteSign(win.argb.data());
        if (win.shownPointerX >= 0)  // the pointer stays on top
            drawPointerArrow(win.argb.data(), win.shownPointerX, win.shownPointerY,
                             argbOf(Rgb6{0, 0, 0}), argbOf(Rgb6{63, 63, 63}));
    }
    if (win.surfacePicture)
        win.surfacePicture->present(win.window, win.argb.data(), win.mustPresent);
    else
        presentThroughRenderer();
    win.lastPresent = Clock::now();
    if (screen.changed || win.mustPresent)
        win.lastScreenPresent = win.lastPresent;
    screen.changed = false;
    win.mustPresent = false;
}

void presentThroughRenderer()
{
    SDL_UpdateTexture(win.screenTexture, nullptr, win.argb.data(), 320 * 4);

    int outputWidth = 0, outputHeight = 0;
    outputSize(outputWidth, outputHeight);
    makeSharpTexture(outputWidth, outputHeight);
    const SDL_Rect rect = windowPictureRect(outputWidth, outputHeight);
    if (win.sharpTexture) {
        SDL_SetRenderTarget(win.renderer, win.sharpTexture);
        SDL_RenderCopy(win.renderer, win.screenTexture, nullptr, nullptr);
        SDL_SetRenderTarget(win.renderer, nullptr);
    }
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    SDL_RenderCopy(win.renderer, win.sharpTexture ? win.sharpTexture : win.screenTexture, nullptr,
                   &rect);
    SDL_RenderPresent(win.renderer);
}

bool presentDue()
{
    return screen.changed || win.mustPresent || pointerMoved(win.shownPointerX, win.shownPointerY);
}

// When the next present may come: once per display refresh, but a changed
// screen waits only for the last present of a changed screen, so that a click
// right after a pointer movement shows at once.
Clock::time_point nextPresentAt()
{
    const bool screenChanged = screen.changed || win.mustPresent;
    return (screenChanged ? win.lastScreenPresent : win.lastPresent) + win.refreshInterval;
}

// Presents only when something changed, and not before it may.
void presentIfDue()
{
    if (presentDue() && Clock::now() >= nextPresentAt())
        present();
}

void setFullscreen(bool on)
{
    if (on == win.fullscreen)
        return;
    win.fullscreen = on;
    if (on && withoutWindowManager(win.window)) {
        SDL_GetWindowPosition(win.window, &win.windowedX, &win.windowedY);
        SDL_Rect display{0, 0, 0, 0};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(win.window)), &display);
        win.coverDisplay = true;
        SDL_SetWindowBordered(win.window, SDL_FALSE);
        SDL_SetWindowPosition(win.window, display.x, display.y);
        SDL_SetWindowSize(win.window, display.w, display.h);
    } else if (!on && win.coverDisplay) {
        win.coverDisplay = false;
        SDL_SetWindowBordered(win.window, SDL_TRUE);
        SDL_SetWindowSize(win.window, win.windowedWidth, win.windowedHeight);
        SDL_SetWindowPosition(win.window, win.windowedX, win.windowedY);
    } else {
        SDL_SetWindowFullscreen(win.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!on)
            SDL_SetWindowSize(win.window, win.windowedWidth, win.windowedHeight);
    }
    win.mustPresent = true;
}

// The journal and --record: the session's input as a script for the replay
// tool, timed from the first input poll, as the headless host times its
// scripts. A game brought back from the journal goes on from its last time.
struct Recording {
    InputRecorder recorder;
    std::unique_ptr<FileWriter> file;
    bool settle = true;  // synced line by line (not while a replayed game is copied in)
};
SessionJournal journal;
Recording recording;
bool gameFinishedAtEnd = false;  // the game ended the program itself (given up, N)
SessionClock recordClock;

// Milliseconds of the steady clock.
double steadyNow()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

std::int64_t recordTime() { return recordClock.time(steadyNow()); }

template <typename Event> void recordEvent(Event event)
{
    const std::int64_t time = recordTime();
    if (journal.recording())
        event(journal.recorder, journal.timeOf(time));
    if (recording.recorder.recording())
        event(recording.recorder, time);
}

// A game brought back from the journal: its events played through the game on
// the script player, without waiting and with nothing shown but the title,
// until they are used up; then the window goes live.
struct Resume {
    std::ifstream journal;           // the journal as the last session left it
    std::int64_t clockAtBegin = -1;  // the time of day at its game's start, -1 unknown
    int pollsSinceEvents = 0;
};
Resume resume;

void typed(const std::string& key)
{
    if (replaying())
        return;
    pushKey(key);
    recordEvent([&](InputRecorder& r, std::int64_t t) { r.key(t, key); });
}

void buttonsAre(int buttons)
{
    if (replaying())
        return;
    mouseButtonsAre(buttons);
    recordEvent([&](InputRecorder& r, std::int64_t t) { r.buttons(t, mouseDriver.buttons); });
}

void pointerAt(int windowX, int windowY)
{
    if (replaying())
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(win.window, &width, &height);
    const SDL_Rect rect = windowPictureRect(width, height);
    if (rect.w <= 0 || rect.h <= 0)
        return;
    const int x = (windowX - rect.x) * 640 / rect.w;
    const int y = (windowY - rect.y) * 200 / rect.h;
    mouseMovedTo(std::clamp(x, 0, 639), std::clamp(y, 0, 199));
    // Over a black bar, on every side alike, the game's pointer waits at the
    // picture's nearest edge and the desktop's own pointer shows the mouse.
    const bool over = windowX >= rect.x && windowX < rect.x + rect.w && windowY >= rect.y &&
                      windowY < rect.y + rect.h;
    if (over != win.overPicture) {
        win.overPicture = over;
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    }
    recordEvent(
        [](InputRecorder& r, std::int64_t t) { r.pointer(t, mouseDriver.x, mouseDriver.y); });
}

int buttonBit(Uint8 button)
{
    if (button == SDL_BUTTON_LEFT)
        return 1;
    if (button == SDL_BUTTON_RIGHT)
        return 2;
    return 0;
}

// Keys that type no text arrive as key presses: one control character, or 0
// and the scan code for an extended key.
std::string keyOf(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode code = key.keysym.sym == SDLK_KP_ENTER ? SDLK_RETURN : key.keysym.sym;
    return namedKey(KeyNaming::window, SDL_GetKeyName(code));
}

void handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A tone follows input, never comes by itself: the sound device,
        // closed while nothing sounded, opens now, ahead of it.
        audioWake();
        break;
    default:
        break;
    }
    switch (event.type) {
    case SDL_QUIT:
        leaveProgram();  // the game in progress is kept in the journal
    case SDL_KEYDOWN:
        win.swallowText = false;
        if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)) {
            if (!event.key.repeat)
                setFullscreen(!win.fullscreen);
        } else if (event.key.keysym.sym == SDLK_m && (event.key.keysym.mod & KMOD_ALT)) {
            if (!event.key.repeat) {
                audioSetMuted(!audioMuted());
                win.mustPresent = true;  // the sign on or off
            }
            win.swallowText = true;
        } else {
            typed(keyOf(event.key));
        }
        break;
    case SDL_TEXTINPUT: {
        if (win.swallowText) {
            win.swallowText = false;
            break;
        }
        const auto c = static_cast<unsigned char>(event.text.text[0]);
        if (c >= 0x20 && c < 0x7F && event.text.text[1] == '\0')
            typed(std::string(1, static_cast<char>(c)));
        break;
    }
    case SDL_MOUSEMOTION:
        pointerAt(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        pointerAt(event.button.x, event.button.y);
        buttonsAre(mouseDriver.buttons | buttonBit(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        pointerAt(event.button.x, event.button.y);
        buttonsAre(mouseDriver.buttons & ~buttonBit(event.button.button));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            win.exposed = true;
            [[fallthrough]];
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // The picture was spoilt or has another size. The focus a window
            // manager offers with every click, the pointer coming and going
            // and moves of the window leave it as it is: a present for them
            // would hold back the next changed screen by a refresh.
            win.mustPresent = true;
            break;
        default:
            break;
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            const int width = event.window.data1, height = event.window.data2;
            if (width < smallestWindowWidth || height < smallestWindowHeight) {
                // Without a window manager nobody else holds the minimum size.
                SDL_SetWindowSize(win.window, std::max(width, smallestWindowWidth),
                                  std::max(height, smallestWindowHeight));
            } else if (!win.fullscreen && !(SDL_GetWindowFlags(win.window) &
                                            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                win.windowedWidth = width;
                win.windowedHeight = height;
            }
        }
        break;
    default:
        break;
    }
}

// Takes in every pending event; true when there was one.
bool handlePending()
{
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event);
        any = true;
    }
    endOnStopSignal();
    return any;
}

// Sleeps until an event comes or the time is up, waking for presents.
void waitFor(Clock::duration longest)
{
    const auto deadline = Clock::now() + longest;
    for (;;) {
        endOnStopSignal();
        presentIfDue();
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        auto wait = deadline - now;
        if (presentDue())
            wait = std::min(wait, nextPresentAt() - now);
        const int ms =
            std::clamp(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()),
                       1, longestWaitMs);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) {
            win.lastInput = Clock::now();
            handle(event);
            handlePending();
            presentIfDue();
            return;
        }
    }
}

// The window's size at start: --scale, else as it was left, else three times
// 320x240, within the display.
void startSize(const Options& options, const WindowSettings& settings, int& width, int& height)
{
    width = 960;
    height = 720;
    if (options.scale > 0) {
        width = 320 * options.scale;
        height = 240 * options.scale;
    } else if (settings.width > 0) {
        width = settings.width;
        height = settings.height;
    }
    SDL_Rect usable{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (width > usable.w || height > usable.h)) {
        width = std::max(smallestWindowWidth, std::min(usable.w, usable.h * 4 / 3) / 4 * 4);
        height = std::max(smallestWindowHeight, width * 3 / 4);
    }
}

void setWindowIcon()
{
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(windowIcon.data()), windowIconSize, windowIconSize, 32,
        windowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
        SDL_SetWindowIcon(win.window, icon);
        SDL_FreeSurface(icon);
    }
}

// Takes in events until the window has been drawn on the screen (a window
// manager may take a while to show it), or for two seconds at most.
void waitUntilExposed()
{
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!win.exposed && Clock::now() < deadline) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 10))
            handle(event);
        endOnStopSignal();
    }
}

void openWindow(const Options& options, const WindowSettings& settings)
{
    int width = 0, height = 0;
    startSize(options, settings, width, height);
    win.windowedWidth = width;
    win.windowedHeight = height;
    // Made hidden: the renderer may make the window anew, and it is shown
    // only when it can be drawn in.
    win.window =
        SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!win.window)
        fatalError("Cannot open the window", SDL_GetError());
    if (options.renderer == Options::Renderer::software) {
        // Into the window's own pixels, without OpenGL behind them: a few
        // megabytes where OpenGL (in software above all) takes a hundred,
        // and only the rows that changed go to the display.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SurfacePicture picture; picture.usable(win.window))
            win.surfacePicture = picture;
    } else {
        win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!win.surfacePicture) {
        if (!win.renderer)
            win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
        if (!win.renderer)
            fatalError("Cannot draw in the window", SDL_GetError());
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        win.screenTexture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, 320, 200);
        if (!win.screenTexture)
            fatalError("Cannot draw in the window", SDL_GetError());
    }
    // After the renderer, which may have made the window anew without it.
    SDL_SetWindowMinimumSize(win.window, smallestWindowWidth, smallestWindowHeight);
    setWindowIcon();
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30)
        win.refreshInterval = std::chrono::microseconds(1000000 / mode.refresh_rate);
    SDL_ShowCursor(SDL_DISABLE);  // the driver draws its own pointer
    SDL_StartTextInput();
    SDL_ShowWindow(win.window);
    if (options.fullscreen.value_or(settings.fullscreen))
        setFullscreen(true);
    waitUntilExposed();
    present();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    pointerAt(x, y);
}

WindowSettings windowSettings() { return {win.windowedWidth, win.windowedHeight, win.fullscreen}; }

void closeWindow()
{
    if (win.sharpTexture)
        SDL_DestroyTexture(win.sharpTexture);
    if (win.screenTexture)
        SDL_DestroyTexture(win.screenTexture);
    if (win.renderer)
        SDL_DestroyRenderer(win.renderer);
    if (win.window)
        SDL_DestroyWindow(win.window);
    SDL_Quit();
}

}  // namespace

namespace {

// Only the window's own events while a game is brought back: the close
// button and a signal end the program, input is not taken.
void serviceWindowWhileReplaying()
{
    if (++resume.pollsSinceEvents < 256)
        return;
    resume.pollsSinceEvents = 0;
    handlePending();
}

// At the first input poll the recording's clock starts, the time of day
// marked beside it.
void startRecordClock()
{
    if (!recordClock.start(steadyNow()))
        return;
    const std::int64_t timeOfDay = localClockMilliseconds();
    recordEvent([&](InputRecorder& r, std::int64_t t) { r.clock(t, timeOfDay); });
}

// The journal's game is used up: from here the player plays.
void goLive()
{
    resume.journal.close();
    audioSkip(false);
    // The live events' times go on from the game's, matched to the time of
    // day as the journal's clock mark has it.
    recordClock.goLive(std::max(journal.lastTime(), recording.recorder.lastTime()),
                       resume.clockAtBegin, localClockMilliseconds(), steadyNow());
    win.lastInput = Clock::now();
    win.mustPresent = true;
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);  // nothing typed meanwhile counts
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    pointerAt(x, y);
    present();
}

}  // namespace

void hostVideoTransfer(std::size_t bytes)
{
    if (replaying())
        return;
    win.video.transfer(bytes, steadyNow, [](double milliseconds) {
        handlePending();
        waitFor(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(milliseconds)));
    });
}

// Events are taken in at the key poll, once a cycle (the wait returns at once
// with those pending); the pointer read that follows it in the same cycle
// sees what they left in the mouse driver.
void hostPollInput(InputPoll what)
{
    if (replaying()) {
        serviceWindowWhileReplaying();
        if (!replayPollEnds(what))
            return;
        goLive();
    }
    startRecordClock();
    if (what == InputPoll::key) {
        const auto now = Clock::now();
        const std::optional<Clock::time_point> audioCheck = audioIdle();
        if (now - win.lastInput > idleAfter)
            journal.recorder.flushPointer();  // where the pointer came to rest
        if (keyWaiting()) {
            win.lastInput = now;
        } else if (now - win.lastInput <= idleAfter) {
            waitFor(pollWait);
        } else if (const double sleep = win.idle.sleepFor(hostClockMilliseconds()); sleep <= 0) {
            handlePending();
        } else {
            // ... or until the sound device is to close.
            Clock::time_point until = now + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double, std::milli>(sleep));
            if (audioCheck)
                until = std::min(until, *audioCheck);
            waitFor(until - now);
            win.idle.slept(hostClockMilliseconds());
        }
    }
    presentIfDue();
}

void hostWaitForKey()
{
    if (replaying()) {
        serviceWindowWhileReplaying();
        if (!replayWaitEnds())
            return;
        goLive();
    }
    startRecordClock();
    waitFor(std::chrono::milliseconds(50));
}

// The pause counts from when the screen as it is now is in the window. While
// a game is brought back it is the title's pause, shown as it is, with the
// player's keys left out.
void hostPauseOrKey(int milliseconds)
{
    handlePending();
    waitUntilExposed();
    present();
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (replaying()) {
        while (Clock::now() < deadline)
            waitFor(deadline - Clock::now());
        replayPause(milliseconds);
        return;
    }
    while (!keyWaiting() && Clock::now() < deadline)
        waitFor(deadline - Clock::now());
}

extern char** environ;

namespace {

namespace fs = std::filesystem;

InputRecorder::Sink fileSink(Recording& r)
{
    return [&r](const std::string& line, bool settle) {
        return r.file->write(line) && (!settle || !r.settle || r.file->sync());
    };
}

// Said once; the game goes on.
void recordingFailed(Recording& r)
{
    std::fprintf(stderr, "chess: %s; the game goes on without the recording\n",
                 r.file->error().c_str());
}

// The recording into a temporary file beside `path`, begun with its first
// line, the start mark and, for a game brought back, its events so far; then
// the file takes its name, the old one replaced.
bool startRecording(Recording& r, const std::string& path, const GameInProgress& game,
                    const std::string& date)
{
    r.file = std::make_unique<FileWriter>(path);
    if (!r.file->ok())
        return false;
    const std::string header = recordingHeader;
    if (!r.recorder.start(fileSink(r), header.substr(2) + (game.found ? game.started : date),
                          [&r] { recordingFailed(r); }))
        return false;
    r.settle = false;
    r.recorder.programStart(0, game.found ? game.started : date, mouseDriver.x, mouseDriver.y,
                            mouseDriver.buttons);
    if (game.found && game.clockAtBegin >= 0)
        r.recorder.clock(0, game.clockAtBegin);
    if (game.found)
        recordGameInProgress(r.recorder, resume.journal, game);
    r.settle = true;
    if (r.recorder.recording() && r.file->commit(true))
        return true;
    r.recorder = InputRecorder{};
    return false;
}

// The archive of finished games: $XDG_DATA_HOME/chess/games, else
// HOME/.local/share/chess/games.
std::string archiveDirectory()
{
    const char* xdg = SDL_getenv("XDG_DATA_HOME");
    const char* home = SDL_getenv("HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/chess/games";
    if (home && *home)
        return std::string(home) + "/.local/share/chess/games";
    return {};
}

// chess-replay beside this program writes a finished journal's games into
// the archive, as PGN files; empty when there is none or no archive.
std::vector<std::string> archiveCommand(const std::string& replayProgram)
{
    const std::string directory = archiveDirectory();
    std::error_code error;
    if (directory.empty())
        return {};
    if (!fs::exists(replayProgram, error)) {
        std::fprintf(stderr,
                     "chess: no chess-replay beside chess to keep the finished games in %s\n",
                     directory.c_str());
        return {};
    }
    return {replayProgram, "--data", fs::current_path(error).string(), "--archive", directory};
}

// The game's own new games, restarts and ends, marked in the journal and the
// recording.
void markJump(Jump jump)
{
    if (jump == Jump::end)
        gameFinishedAtEnd = true;
    journal.jump(jump, recordTime(), localDate(),
                 {mouseDriver.x, mouseDriver.y, mouseDriver.buttons}, localClockMilliseconds(),
                 replaying());
    if (recording.recorder.recording())
        recordJump(recording.recorder, jump, recordTime());
}

}  // namespace

namespace {

// Without a display SDL may pick a driver that draws nowhere; that is no
// window for a player, unless asked for through SDL_VIDEODRIVER.
bool noRealDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return false;
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

int noDisplay(const char* why)
{
    std::fprintf(stderr,
                 "chess: no display to open a window on (%s); start it from a graphical desktop\n",
                 why);
    return 1;
}

// After the window is closed: SIGTERM and SIGINT end as the signal would.
int endStatus(int status)
{
    if (stopSignal) {
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const ParsedOptions parsed = parseOptions({argv + std::min(argc, 1), argv + argc});
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "chess: %s (chess --help lists the options)\n", parsed.error.c_str());
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(optionsHelp("chess").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("chess %s\n", CHESS_VERSION);
        return 0;
    }
    const DataDirChoice data = chooseDataDir(
        options.dataDir, dataDirCandidates(programDirectory(argc > 0 ? argv[0] : nullptr),
                                           CHESS_INSTALLED_DATA_DIR));
    std::error_code error;
    const std::string recordPath =
        options.recordPath.empty() ? ""
                                   : std::filesystem::absolute(options.recordPath, error).string();
    if (data.error.empty())
        std::filesystem::current_path(data.dir, error);
    if (!data.error.empty() || error) {
        std::fprintf(stderr, "chess: %s\n",
                     data.error.empty() ? ("cannot work in " + data.dir.string()).c_str()
                                        : data.error.c_str());
        return 1;
    }

    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, onStopSignal);
    // A file over the size limit is a write that fails, not the end of the game.
    std::signal(SIGXFSZ, SIG_IGN);
    pthread_atfork(nullptr, nullptr, inForkedChild);
    const std::string replayProgram =
        (programDirectory(argc > 0 ? argv[0] : nullptr) / "chess-replay").string();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool started = false;
    {
        const QuietStandardError quiet;
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!started)
        return noDisplay(SDL_GetError());
    if (noRealDisplay()) {
        SDL_Quit();
        const char* x11 = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        std::string why = "DISPLAY and WAYLAND_DISPLAY are not set";
        if ((x11 && *x11) || (wayland && *wayland))
            why = std::string("cannot reach the display ") + (x11 && *x11 ? x11 : wayland);
        return noDisplay(why.c_str());
    }
    const std::filesystem::path settingsFile =
        settingsPath(SDL_getenv("XDG_CONFIG_HOME"), SDL_getenv("HOME"));
    int status = 0;
    // The message on the terminal and in a message box over the window.
    const auto endWith = [&](const std::string& message) {
        std::fprintf(stderr, "chess: %s\n", message.c_str());
        status = 1;
        if (win.window) {
            writeSettings(settingsFile, windowSettings());
            audioClose();
            messageBoxUp = 1;
            if (!stopSignal)
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, windowTitle, message.c_str(),
                                         win.window);
            messageBoxUp = 0;
        }
    };
    try {
        std::string settingsProblem;
        const WindowSettings settings = readSettings(settingsFile, &settingsProblem);
        if (!settingsProblem.empty())
            std::fprintf(stderr, "chess: settings %s; the defaults are taken\n",
                         settingsProblem.c_str());
        openWindow(options, settings);
        checkSetupPictures();
        // Only now, when the game can run, are the journal and the recording begun.
        const std::string date = localDate();
        const GameInProgress game =
            journal.start(journalDirectory(SDL_getenv("XDG_STATE_HOME"), SDL_getenv("HOME")),
                          archiveCommand(replayProgram), options.newGame, date,
                          {mouseDriver.x, mouseDriver.y, mouseDriver.buttons}, resume.journal);
        if (!recordPath.empty() && !startRecording(recording, recordPath, game, date)) {
            std::fprintf(stderr, "chess: %s\n", recording.file->error().c_str());
            closeWindow();
            return 1;
        }
        watchProgramJumps(markJump);
        if (game.found) {
            resume.clockAtBegin = game.clockAtBegin;
            const std::string path = journal.path();
            replayStart(gameInProgressEvents(resume.journal, game,
                                             [path](const std::string& why) {
                                                 std::fprintf(stderr, "chess: %s: %s\n",
                                                              path.c_str(), why.c_str());
                                             }),
                        game.clockAtBegin >= 0 ? game.clockAtBegin : localClockMilliseconds());
            audioSkip(true);
        }
        audioOpen(options.mute);
        runProgram();
    } catch (const FatalError& fatal) {
        endWith(fatal.message);
    } catch (const std::exception& failure) {
        // A failure of a library (memory, the file system) ends the same way.
        endWith(std::string("Internal error: ") + failure.what());
    } catch (const ProgramJump&) {
        // the window was closed, or a signal came, before the game began
    }
    journal.end(gameFinishedAtEnd);
    if (win.window && status == 0)
        if (const std::string failed = writeSettings(settingsFile, windowSettings());
            !failed.empty() && !settingsFile.empty())
            std::fprintf(stderr, "chess: %s; the window's size is not remembered\n",
                         failed.c_str());
    audioClose();
    closeWindow();
    return endStatus(status);
}
