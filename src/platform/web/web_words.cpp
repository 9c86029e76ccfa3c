// The game told in words to the page (web/access.js), for a screen reader.
#include "platform/program.h"
#include "platform/web/web_host.h"

// `kind` is "said" (what an event changed), "panel" (what the panel says
// now), "position" (where the pieces stand) or "problem" (a typed move that
// is none).
EM_JS(void, webWords, (const char* kind, const char* text),
      { Module.chess.words(UTF8ToString(kind), UTF8ToString(text)); });

namespace {

void tellSettled()
{
    const auto said = page.teller.settled(programView);
    if (!said)
        return;
    for (const std::string& sentence : *said)
        webWords("said", sentence.c_str());
    if (const std::string panel = panelWords(page.teller.view()); panel != page.panelSaid) {
        page.panelSaid = panel;
        webWords("panel", panel.c_str());
    }
}

}  // namespace

bool settledStep()
{
    presentIfDue();  // what the event changed is drawn before it is told
    tellSettled();
    const std::optional<PointerStep> step = page.typedClicks.next();
    if (!step)
        return false;
    webPointerIs(step->x, step->y, step->buttons);  // as a tap: no arrow drawn
    return true;
}

// The page's "read the position": where the pieces stand now.
extern "C" EMSCRIPTEN_KEEPALIVE void webReadPosition()
{
    webWords("position", positionWords(gameViewOf(programView())).c_str());
}
