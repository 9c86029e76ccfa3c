// The window program's start: its command line, its data directory, the
// display, the settings, the window and the session; its end, with the
// settings kept and a fatal message shown over the window.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/machine/control.h"
#include "platform/machine/picture_check.h"
#include "platform/program.h"
#include "platform/start/data_dir.h"
#include "platform/window/opl_audio.h"
#include "platform/window/quiet_stderr.h"
#include "platform/window/window.h"
#include "platform/window/window_remote.h"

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

}  // namespace

int main(int argc, char** argv)
{
    const ParsedOptions parsed = parseOptions({argv + std::min(argc, 1), argv + argc});
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "chess: %s (chess --help lists the options)\n", parsed.error.c_str());
        return 2;
    }
    const Options& options = parsed.options;
    if (options.remote && !options.join.empty()) {
        std::fprintf(stderr,
                     "chess: --remote hosts a game and --join joins one: give one of them\n");
        return 2;
    }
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

    catchStopSignals();
    // A file over the size limit is a write that fails, not the end of the game.
    std::signal(SIGXFSZ, SIG_IGN);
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
        windowWords().start(win.window, options.speak);
        checkSetupPictures();
        if (!windowRemoteBegin(options, {argv, argv + argc})) {
            closeWindow();
            return 1;
        }
        if (!startSession(options, recordPath, replayProgram)) {
            closeWindow();
            return 1;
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
    endSession();
    windowRemoteEnd();
    if (win.window && status == 0)
        if (const std::string failed = writeSettings(settingsFile, windowSettings());
            !failed.empty() && !settingsFile.empty())
            std::fprintf(stderr, "chess: %s; the window's size is not remembered\n",
                         failed.c_str());
    audioClose();
    closeWindow();
    return endStatus(status);
}
