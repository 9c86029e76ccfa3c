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
    // Enter or Space on it: the game's button to click there (1 choose, 2
    // place), or 0 with the sentence that says why not.
    int button(const ProgramView& view, std::string& why) const;

private:
    std::optional<int> at;
};
