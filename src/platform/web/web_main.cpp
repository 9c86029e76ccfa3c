// The web host's start: the page's events listened to, remote play begun,
// the journal's game brought back, and the game run until it ends, the page
// told how.
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

#include "platform/machine/control.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

EM_JS(void, webEnded, (const char* fatalMessage),
      { Module.chess.ended(fatalMessage ? UTF8ToString(fatalMessage) : null); });

namespace {

constexpr const char* screenArea = "#screen";

void listen()
{
    emscripten_set_mousedown_callback(screenArea, nullptr, true, onMouse);
    // A button let go or a move anywhere counts, over the page's buttons too.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onKey);
}

}  // namespace

int main()
{
    listen();
    remoteBegin({.take = takeInput,
                 .journalTime = journalTime,
                 .wake = inputCame,
                 .knownFurther = webWake});
    startJournal();
    watchProgramJumps(markJump);
    std::string fatal;
    try {
        if (chdir("/data") != 0)
            fatalError("No data files", "/data");
        runProgram();
    } catch (const FatalError& error) {
        std::fprintf(stderr, "chess: %s\n", error.message.c_str());
        fatal = error.message;
    } catch (const std::exception& failure) {
        fatal = std::string("Internal error: ") + failure.what();
        std::fprintf(stderr, "chess: %s\n", fatal.c_str());
    } catch (const ProgramJump&) {
        // ended before the game began
    }
    if (presentDue())
        present();
    webEnded(fatal.empty() ? nullptr : fatal.c_str());
    return fatal.empty() ? 0 : 1;
}
