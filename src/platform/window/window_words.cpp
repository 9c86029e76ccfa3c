// Typed moves and spoken words in the window.
#include "platform/window/window_words.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/program.h"

namespace {

constexpr const char* windowTitle = "Chess for Two";

// What begins a move: a file or a rank, or a piece letter as players write
// them (B the bishop, as a move like Bc4 tells), or castling's O. N is
// the game's key: a knight's move is typed as its squares (g1f3).
bool beginsMove(char c)
{
    return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H') || (c >= '1' && c <= '8') ||
           std::string_view("KkQqRrOoB").find(c) != std::string_view::npos;
}
// What goes on a begun move: any letter and digit (so that e9 is told it is
// no square), blanks, dashes, and a take, a promotion or a check written.
bool goesOnMove(char c)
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

void WindowWords::showTyped(const std::string& sentence)
{
    problem = text.empty() ? sentence : "";
    const std::string title = !text.empty()      ? std::string(windowTitle) + " - move: " + text
                              : !problem.empty() ? std::string(windowTitle) + " - " + problem
                                                 : windowTitle;
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

bool WindowWords::typed(char c)
{
    if (text.empty() ? beginsMove(c) : goesOnMove(c)) {
        text += c;
        showTyped();
        return true;
    }
    if ((c == 'p' || c == 'P') && speech.on()) {
        say(positionWords(gameViewOf(programView())));
        return true;
    }
    return false;
}

bool WindowWords::keyDown(SDL_Keycode key, Uint16 modifiers)
{
    if (modifiers & (KMOD_ALT | KMOD_CTRL | KMOD_GUI))
        return false;
    // While a move's error is shown, Esc clears it: it gives up only with
    // nothing typed and nothing said about it.
    if (text.empty() && !problem.empty() && key == SDLK_ESCAPE) {
        showTyped();
        return true;
    }
    if (text.empty())
        return false;
    if (key == SDLK_BACKSPACE) {
        text.pop_back();
    } else if (key == SDLK_ESCAPE) {
        text.clear();  // the move given up, not the game
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        const std::string typedText = text;
        text.clear();
        const std::string why = clicks.enter(typedText, programView());
        showTyped(why);
        say(why);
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
    // A typed move is told once all its clicks are made: a key pressed on
    // hearing it comes after them, never amid them.
    if (speech.on() && !clicks.pending())
        if (const auto said = teller.settled(programView))
            for (const std::string& sentence : *said)
                say(sentence);
    const std::optional<PointerStep> step = clicks.next(programView());
    if (const std::string problem = clicks.late(); !problem.empty()) {
        showTyped(problem);
        say(problem);
    }
    if (!step)
        return false;
    click(*step);
    return true;
}
