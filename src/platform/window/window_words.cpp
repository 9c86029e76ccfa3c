// Typed moves and spoken words in the window.
#include "platform/window/window_words.h"

#include <cstdio>

#include "platform/program.h"

namespace {

constexpr const char* windowTitle = "Chess for Two";

bool moveCharacter(char c) { return (c >= 'a' && c <= 'h') || (c >= '1' && c <= '8'); }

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
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // Begun, a move takes any digit (so that e9 is told it is no square),
    // blanks and dashes; N and Y are never a move's.
    const bool going = !text.empty() && ((c >= '0' && c <= '9') || c == ' ' || c == '-');
    if (moveCharacter(lower) || going) {
        text += lower;
        showTyped();
        return true;
    }
    if (lower == 'p' && speech.on()) {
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
    if (speech.on())
        if (const auto said = teller.settled(programView))
            for (const std::string& sentence : *said)
                say(sentence);
    const std::optional<PointerStep> step = clicks.next(programView());
    if (!step)
        return false;
    click(*step);
    return true;
}
