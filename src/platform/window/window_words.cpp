// Typed moves, the square cursor, questions and spoken words in the window.
#include "platform/window/window_words.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/program.h"

namespace {

constexpr const char* windowTitle = "Chess for Two";

// What begins a move: a file or a rank, or a piece letter as players write
// them (B the bishop, as a move like Bc4 tells), or castling's O; and "?",
// which begins a question. N is the game's key: a knight's move is typed as
// its squares (g1f3).
bool beginsText(char c)
{
    return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H') || (c >= '1' && c <= '8') ||
           std::string_view("KkQqRrOoB?").find(c) != std::string_view::npos;
}
// What goes on begun text: any letter and digit (so that e9 is told it is
// no square), blanks, dashes, and a take, a promotion or a check written.
bool goesOnText(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view(" -=+#:").find(c) != std::string_view::npos;
}

}  // namespace

void WindowWords::start(SDL_Window* shown, bool speak)
{
    window = shown;
    if (!speak)
        return;
    speech.start([](const std::string& why) {
        std::fprintf(stderr, "chess: --speak: %s; the game plays on without speech\n", why.c_str());
    });
}

void WindowWords::say(const std::string& sentence) { speech.say(sentence); }

void WindowWords::tell(const std::string& sentence)
{
    showTyped(sentence);
    say(sentence);
}

void WindowWords::showTyped(const std::string& sentence)
{
    problem = text.empty() ? sentence : "";
    const std::string title = !text.empty()      ? std::string(windowTitle) + " - move: " + text
                              : !problem.empty() ? std::string(windowTitle) + " - " + problem
                                                 : windowTitle;
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

void WindowWords::mouseMoved() { cursor.hide(); }

bool WindowWords::cursorWent()
{
    const bool went = cursorGone;
    cursorGone = false;
    return went;
}

bool WindowWords::typed(char c)
{
    if (text.empty() ? beginsText(c) : goesOnText(c)) {
        text += c;
        showTyped();
        return true;
    }
    if (!text.empty())
        return false;
    const ProgramView view = programView();
    if (c == ' ' && cursor.square()) {
        ownSide = view.playerToMove;
        if (const std::string why = clickAtCursor(cursor.square(), clicks, view); !why.empty())
            tell(why);
        return true;
    }
    if (c == 'l' || c == 'L') {
        tell(lastMoveWords(teller.moves()));
        return true;
    }
    if ((c == '/' || c == '+') && cursor.square()) {
        tell(rayWords(view, *cursor.square(), c == '/'));
        return true;
    }
    if ((c == 'p' || c == 'P') && speech.on()) {
        say(positionWords(gameViewOf(view)));
        return true;
    }
    return false;
}

bool WindowWords::keyDown(SDL_Keycode key, Uint16 modifiers)
{
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
        speech.stop();  // and the key goes on to the game, which makes nothing of it
        return false;
    }
    if (modifiers & (KMOD_ALT | KMOD_CTRL | KMOD_GUI))
        return false;
    if (text.empty()) {
        // While words are shown in the title, Esc clears them: it gives up
        // only with nothing typed and nothing said about it.
        if (!problem.empty() && key == SDLK_ESCAPE) {
            showTyped();
            return true;
        }
        const ProgramView view = programView();
        const auto walk = [&](int rows, int columns) {
            const std::string words = cursor.step(rows, columns, view);
            say(words);
            return true;
        };
        switch (key) {
        case SDLK_UP:
            return walk(-1, 0);
        case SDLK_DOWN:
            return walk(1, 0);
        case SDLK_LEFT:
            return walk(0, -1);
        case SDLK_RIGHT:
            return walk(0, 1);
        case SDLK_F2:
            sayFilesAsWords(!filesSaidAsWords());
            tell(filesSaidAsWords() ? "Files said as words: alfa to hotel."
                                    : "Files said as letters: a to h.");
            return true;
        case SDLK_F3:
            fewer = !fewer;
            tell(fewer ? "Fewer words: the other player's moves, refusals, check and questions."
                       : "All the words: every event.");
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!cursor.square())
                return false;
            return typed(' ');
        default:
            return false;
        }
    }
    if (key == SDLK_BACKSPACE) {
        text.pop_back();
    } else if (key == SDLK_ESCAPE) {
        text.clear();  // the move given up, not the game
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        const std::string typedText = text;
        text.clear();
        const ProgramView view = programView();
        if (const auto answer = answerQuestion(typedText, view, teller.moves(), programAttackers)) {
            tell(*answer);
            return true;
        }
        const std::string why = clicks.enter(typedText, view);
        if (why.empty())
            ownSide = view.playerToMove;
        tell(why);
        return true;
    } else {
        return false;
    }
    showTyped();
    return true;
}

bool WindowWords::settled(const std::function<void(const PointerStep&)>& click)
{
    speech.check();
    cursorGone = cursor.follow(programView()) || cursorGone;
    // A typed move is told once all its clicks are made: a key pressed on
    // hearing it comes after them, never amid them.
    if (!clicks.pending())
        if (const auto said = teller.settled(programView); said && speech.on())
            for (const std::string& sentence : fewer ? fewerWords(*said, ownSide) : *said)
                say(sentence);
    const std::optional<PointerStep> step = clicks.next(programView());
    if (const std::string late = clicks.late(); !late.empty())
        tell(late);
    if (!step)
        return false;
    click(*step);
    return true;
}
