// The game read aloud through speech-dispatcher's client library, opened
// with dlopen so that neither the build nor the program needs it.
#include "platform/window/speech.h"

#include <dlfcn.h>

#include <cstdlib>

#if __has_include(<libspeechd.h>)
#include <libspeechd.h>
#define CHESS_HAS_SPEECHD 1
#else
#define CHESS_HAS_SPEECHD 0
#endif

Speech::~Speech()
{
#if CHESS_HAS_SPEECHD
    if (connection && close)
        reinterpret_cast<decltype(&spd_close)>(close)(static_cast<SPDConnection*>(connection));
#endif
    if (library)
        dlclose(library);
}

bool Speech::open(std::string& why)
{
#if CHESS_HAS_SPEECHD
    library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        why = "speech-dispatcher's library (libspeechd.so.2) is not installed";
        return false;
    }
    const auto openTo = reinterpret_cast<decltype(&spd_open2)>(dlsym(library, "spd_open2"));
    sayText = dlsym(library, "spd_say");
    close = dlsym(library, "spd_close");
    if (!openTo || !sayText || !close) {
        why = "speech-dispatcher's library (libspeechd.so.2) lacks spd_open2, spd_say or spd_close";
        return false;
    }
    char* error = nullptr;
    // The address is the desktop's own (or SPEECHD_ADDRESS); the server starts if need be.
    SPDConnection* opened = openTo("chess", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!opened) {
        // Its reason, on the one line.
        std::string reason = error ? error : "";
        std::free(error);
        for (char& c : reason)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = ' ';
        while (!reason.empty() && reason.back() == ' ')
            reason.pop_back();
        why = "speech-dispatcher did not answer" + (reason.empty() ? "" : " (" + reason + ")");
        return false;
    }
    connection = opened;
    return true;
#else
    why = "this build of the game has no speech (speech-dispatcher's header libspeechd.h was "
          "missing when it was built)";
    return false;
#endif
}

void Speech::say(const std::string& text)
{
#if CHESS_HAS_SPEECHD
    if (connection && !text.empty())
        reinterpret_cast<decltype(&spd_say)>(sayText)(static_cast<SPDConnection*>(connection),
                                                      SPD_MESSAGE, text.c_str());
#else
    (void)text;
#endif
}
