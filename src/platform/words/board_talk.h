// Asking the board, for a player who cannot see it: what stands on a square
// ("e4, empty", "g1, player 1's knight"), where both sides' pieces of a kind
// stand, what stands on a square and which pieces attack it, what stands
// along a square's diagonals or its rank and file, ray by ray, the last move
// and the moves so far; and the square cursor that the arrow keys walk over
// the board, whose Enter chooses or places by the game's own clicks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program.h"
#include "platform/words/typed_move.h"

// `square` is row * 8 + column, row 0 at the top (player 2's side).
std::string squareWords(const ProgramView& view, int square);
// `kind` 0..5: pawn, knight, bishop, rook, king, queen.
std::string kindWords(const ProgramView& view, int kind);
// `attackers`: a bit for each square whose piece attacks it (programAttackers).
std::string attackWords(const ProgramView& view, int square, std::uint64_t attackers);
// Its diagonals, or its rank and file: each ray up to the first piece on it.
std::string rayWords(const ProgramView& view, int square, bool diagonals);

// A question typed where a move may be: a piece letter alone ("n": where
// the knights stand), "?" and a square ("?e4"), "l" (the last move), "h"
// (the moves so far). Nothing when the text is no question.
std::optional<std::string> answerQuestion(std::string_view text, const ProgramView& view,
                                          const std::vector<std::string>& moves,
                                          std::uint64_t (*attackersOf)(int square));
std::string lastMoveWords(const std::vector<std::string>& moves);
std::string movesWords(const std::vector<std::string>& moves);

// The square cursor: hidden until an arrow key shows it (on the king of the
// player to move), then moved a square a press, the board seen from player
// 1's side (up is towards rank 8).
class BoardCursor {
public:
    // An arrow: the words of the square it is on now.
    std::string step(int rows, int columns, const ProgramView& view);
    std::optional<int> square() const { return at; }
    void hide() { at.reset(); }
    // It goes at the game's question and while no game is on the board;
    // true when it went.
    bool follow(const ProgramView& view)
    {
        if (!at || (view.inPlay && !view.question))
            return false;
        at.reset();
        return true;
    }

private:
    std::optional<int> at;
};

// Enter or Space on the cursor's square: the game's button to click there
// (1 choose, 2 place), or 0 with the sentence that says why not.
int cursorButton(const ProgramView& view, std::optional<int> square, std::string& why);
// That click made through `clicks`, once the clicks under way are made and
// against the game as it is then; "" or the sentence why not.
std::string clickAtCursor(std::optional<int> square, TypedMoveClicks& clicks,
                          const ProgramView& view);
