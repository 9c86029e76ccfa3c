// The window host's files and what they share: the SDL window and its
// state (window_open.cpp: the window, its size and full screen), the picture
// and its present (window_present.cpp), the input (window_input.cpp), the
// stop signals (stop_signals.cpp), the session's journal and recording and the
// host.h functions (host_window.cpp), the game archive's command
// (game_archive.cpp) and the program's start (window_main.cpp).
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/live/live_host.h"
#include "platform/live/live_session.h"
#include "platform/window/options.h"
#include "platform/window/settings.h"
#include "platform/window/surface_picture.h"
#include "platform/window/window_words.h"

class InputRecorder;

using Clock = std::chrono::steady_clock;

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
    bool byKeyboard = false;   // the last click was a typed move's: no arrow drawn
    bool coordinates = false;  // the board's coordinates in a margin beside the picture
};

extern Window win;

// The window's live session (host_window.cpp): its journal clock, the time
// of the last input and the input polls and waits.
LiveSession& windowLive();

// The window's title, as the menu entry names the game.
inline constexpr const char* windowTitle = "Chess for Two";

// The picture (window_present.cpp): the window's 4:3 picture as an SDL
// rectangle; the present, whether one is due and when it may come, and the
// present if it is due and may.
SDL_Rect windowPictureRect(int width, int height);
void present();
bool presentDue();
Clock::time_point nextPresentAt();
void presentIfDue();

// The window (window_open.cpp).
void setFullscreen(bool on);
// Takes in events until the window has been drawn on the screen, or for two
// seconds at most.
void waitUntilExposed();
void openWindow(const Options& options, const WindowSettings& settings);
WindowSettings windowSettings();
void closeWindow();

// The input (window_input.cpp): the pointer at a place of the window; every
// pending event taken in (true when there was one); a sleep until an event
// comes or the time is up, waking for presents.
void pointerAt(int windowX, int windowY);
// A click of a move typed on the keyboard, where the game's pointer stands.
void clickAt(const PointerStep& step);
// Typed moves and, with --speak, the game read aloud.
WindowWords& windowWords();
void handle(const SDL_Event& event);
bool handlePending();
void waitFor(Clock::duration longest);

// The stop signals (stop_signals.cpp): SIGTERM, SIGINT and SIGHUP end the
// program at its next look at its input; while the fatal message box is up
// (messageBoxUp), at once.
extern volatile std::sig_atomic_t stopSignal;
extern volatile std::sig_atomic_t messageBoxUp;
void catchStopSignals();
void endOnStopSignal();
// After the window is closed: a stop signal ends the program as it would.
int endStatus(int status);

// The session (host_window.cpp): the steady clock in milliseconds; an input
// event into the journal and the recording, at the session's time; the
// journal and the recording begun (false, said, when the recording cannot
// be), the game left in progress brought back; the end.
double steadyNow();
// The journal's time now, milliseconds; the pointer line it holds back
// written now.
std::int64_t journalTimeNow();
void flushJournalPointer();
void recordInput(const std::function<void(InputRecorder&, std::int64_t)>& event);
bool startSession(const Options& options, const std::string& recordPath,
                  const std::string& replayProgram);
void endSession();

// The command that keeps a finished journal's games (game_archive.cpp).
std::vector<std::string> archiveCommand(const std::string& replayProgram);
