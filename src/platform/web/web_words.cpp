// The game told in words to the page (web/access.js), for a screen reader.
#include "platform/program.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

// `kind` is "said" (what an event changed, or an answer), "panel" (what
// the panel says now), "position" (where the pieces stand), "problem" (a
// typed move that is none) or "moves" (the game's moves so far, one a line).
EM_JS(void, webWords, (const char* kind, const char* text),
      { Module.chess.words(UTF8ToString(kind), UTF8ToString(text)); });

namespace {

void tellSettled()
{
    const auto said = page.teller.settled(programView);
    if (!said)
        return;
    // In a remote game this device's own moves are its side's.
    const int own = remoteSide() != 0 ? remoteSide() : page.ownSide;
    for (const std::string& sentence : page.fewerWords ? fewerWords(*said, own) : *said)
        webWords("said", sentence.c_str());
    if (page.teller.moves().size() != page.movesTold) {
        page.movesTold = page.teller.moves().size();
        std::string lines;
        for (const std::string& move : page.teller.moves())
            lines += move + "\n";
        webWords("moves", lines.c_str());
    }
    if (const std::string panel = panelWords(page.teller.view()); panel != page.panelSaid) {
        page.panelSaid = panel;
        webWords("panel", panel.c_str());
    }
}

}  // namespace

bool settledStep()
{
    const ProgramView view = programView();
    if (page.cursor.follow(view))
        page.mustPresent = true;
    presentIfDue();  // what the event changed is drawn before it is told
    // A typed move is told once all its clicks are made, and anything only
    // once the game has taken in every event and waits for the next: a key
    // typed on hearing it is then the game's, not thrown away with what is
    // left of the last event.
    if (!page.typedClicks.pending() && view.waitingForInput)
        tellSettled();
    const std::optional<PointerStep> step = page.typedClicks.next(view);
    if (const std::string problem = page.typedClicks.late(); !problem.empty())
        webWords("said", problem.c_str());
    if (!step)
        return false;
    pointerStep(step->x, step->y, step->buttons);  // as a tap: no arrow drawn
    return true;
}

// The page's "read the position": where the pieces stand now.
extern "C" EMSCRIPTEN_KEEPALIVE void webReadPosition()
{
    webWords("position", positionWords(gameViewOf(programView())).c_str());
}

// The square cursor (web/access.js, with the focus on the game): an arrow
// moves it; Enter or Space clicks where it stands; a ray key reads along
// its diagonals (1) or its rank and file (0).
extern "C" EMSCRIPTEN_KEEPALIVE void webCursorStep(int rows, int columns)
{
    webWords("said", page.cursor.step(rows, columns, programView()).c_str());
    page.mustPresent = true;
}

extern "C" EMSCRIPTEN_KEEPALIVE int webCursorClick()
{
    if (!page.cursor.square())
        return 0;
    const ProgramView view = programView();
    if (const std::string why = clickAtCursor(page.cursor.square(), page.typedClicks, view);
        !why.empty())
        webWords("said", why.c_str());
    page.ownSide = view.playerToMove;
    inputCame();
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void webCursorRays(int diagonals)
{
    if (const std::optional<int> square = page.cursor.square())
        webWords("said", rayWords(programView(), *square, diagonals != 0).c_str());
    else
        webWords("said", "Move the square cursor with the arrow keys first.");
}

// The mouse or a finger took over: the cursor goes.
void hideCursor()
{
    if (page.cursor.square()) {
        page.cursor.hide();
        page.mustPresent = true;
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void webLastMove()
{
    webWords("said", lastMoveWords(page.teller.moves()).c_str());
}

// The words' settings: files said as words, fewer words; each said as it changes.
extern "C" EMSCRIPTEN_KEEPALIVE void webWordsSetting(int which)
{
    if (which == 0) {
        sayFilesAsWords(!filesSaidAsWords());
        webWords("said", filesSaidAsWords() ? "Files said as words: alfa to hotel."
                                            : "Files said as letters: a to h.");
    } else {
        page.fewerWords = !page.fewerWords;
        webWords("said",
                 page.fewerWords
                     ? "Fewer words: the other player's moves, refusals, check and questions."
                     : "All the words: every event.");
    }
}
