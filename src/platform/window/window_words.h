// The window for a player without a mouse or without sight: a move typed on
// the keyboard as its two squares (e2e4, e2 e4, e2-e4) and Enter, played by
// the game's own two clicks, what is typed shown in the window's title; with
// --speak the game's words read aloud (each move, a refusal, a take-back,
// check, whose turn it is, the end) and P reads where the pieces stand. The
// letters a to h and the digits 1 to 8 are the move's; N, Esc, Y and the Alt
// keys stay the game's and the window's.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/window/speech.h"
#include "platform/words/game_words.h"
#include "platform/words/typed_move.h"

class WindowWords {
public:
    // With --speak the speech opens (a line on the terminal when it cannot).
    void start(SDL_Window* window, bool speak);
    // A key pressed (Enter, Backspace, Esc) or a character typed: true when
    // it was the typed move's, kept from the game.
    bool keyDown(SDL_Keycode key, Uint16 modifiers);
    bool typed(char c);
    // The screen or the input changed.
    void changed() { teller.changed(); }
    // The game waits with nothing pending: the words of what changed are
    // said, and the next click of a typed move is made through `click`
    // (true then).
    bool settled(const std::function<void(const PointerStep&)>& click);

private:
    void showTyped(const std::string& sentence = {});
    void say(const std::string& text);

    SDL_Window* window = nullptr;
    Speech speech;
    GameTeller teller;
    TypedMoveClicks clicks;
    std::string text;     // the move typed so far
    std::string problem;  // what was wrong with the last one, while the title shows it
};
