// The page's move field: the move typed there is played by its two clicks,
// or the page is told why it is none.
#include <cstdlib>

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
    const TypedMoveReading reading = readTypedMove(text);
    std::free(text);
    if (replaying())
        return;
    if (!reading.move) {
        webWords("problem", reading.problem.c_str());
        return;
    }
    page.typedClicks.play(*reading.move);
    inputCame();
}
