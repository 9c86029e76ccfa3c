// The window for a player without a mouse or without sight: a move typed on
// the keyboard as its squares (e2e4) or as players write it (Qh4+) and
// Enter, played by the game's own two clicks, what is typed shown in the
// window's title; the arrow keys walk a square cursor over the board, and
// Enter or Space on it chooses and places; a question typed after "?"
// (?e4, ?n, ?h), L for the last move, / and + for what stands along the
// cursor's diagonals and its rank and file. With --speak the game's words
// are read aloud (each move, a refusal, a take-back, check, whose turn it
// is, the end) and P reads where the pieces stand; Ctrl stops the speech,
// F2 says files as words, F3 switches between all the words and fewer. The
// letters a to h and the digits 1 to 8 begin a move; N, Esc, Y and the Alt
// keys stay the game's and the window's.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/window/speech.h"
#include "platform/words/board_talk.h"
#include "platform/words/game_words.h"
#include "platform/words/typed_move.h"

class WindowWords {
public:
    // With --speak the speech opens (a line on the terminal when it cannot).
    void start(SDL_Window* window, bool speak);
    // A key pressed (Enter, Backspace, Esc, the arrows, Ctrl, F2, F3) or a
    // character typed: true when it was the words', kept from the game.
    bool keyDown(SDL_Keycode key, Uint16 modifiers);
    bool typed(char c);
    // The screen or the input changed.
    void changed() { teller.changed(); }
    // The mouse moved: the square cursor goes.
    void mouseMoved();
    // The square the cursor frames, while it is shown; whether it went by
    // itself (at the game's question) since the last asking.
    std::optional<int> cursorSquare() const { return cursor.square(); }
    bool cursorWent();
    // The game waits with nothing pending: the words of what changed are
    // said, and the next click of a typed move is made through `click`
    // (true then).
    bool settled(const std::function<void(const PointerStep&)>& click);

private:
    void showTyped(const std::string& sentence = {});
    void say(const std::string& text);
    // A sentence for the player: said, and shown in the title.
    void tell(const std::string& sentence);

    SDL_Window* window = nullptr;
    Speech speech;
    GameTeller teller;
    TypedMoveClicks clicks;
    BoardCursor cursor;
    std::string text;     // the move or question typed so far
    std::string problem;  // what the title shows of the last one, while it shows it
    bool fewer = false;   // fewer words: not this side's own moves, nor whose turn
    int ownSide = 0;      // the side whose move was last made from the keyboard here
    bool cursorGone = false;
};
