// The page's move field: the move typed there is played by its two clicks,
// or the page is told why it is none.
#include <cstdlib>
#include <string>

#include "platform/program.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

// The move typed in the page's move field (a string the caller frees).
EM_JS(char*, webTypedText, (), {
    const text = Module.chess.typedText();
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});

extern "C" EMSCRIPTEN_KEEPALIVE void webTypedMove()
{
    char* text = webTypedText();
    const std::string typed = text;
    std::free(text);
    if (replaying())
        return;
    // A guest's view of the game is the host's of a moment ago: each press
    // goes after stirs, which the host's game may need for it and never minds.
    page.typedClicks.stirBeforeEachPress(remoteRole() == RemoteRole::guest);
    const ProgramView view = programView();
    if (const auto answer = answerQuestion(typed, view, page.teller.moves(), programAttackers)) {
        webWords("said", answer->c_str());
        return;
    }
    if (const std::string why = page.typedClicks.enter(typed, view); !why.empty()) {
        webWords("problem", why.c_str());
        return;
    }
    page.ownSide = view.playerToMove;
    inputCame();
}
