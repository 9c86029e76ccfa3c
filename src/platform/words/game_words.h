// The game told in words, for a player who cannot see the screen: what each
// event changed (a move with its capture, castling, taking in passing or
// promotion, a refusal, a take-back, a check, whose turn it is, the end's
// winner line and question), where the pieces stand, and what the panel and
// the message line say. The words are read off what the game shows: its
// board's cells and the screen's text rows, never worked out from the rules.
// The page and the window both tell the game with these words.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the game shows at one moment.
struct GameView {
    std::array<int, 64> board{};    // piece codes, row by row from the top
    std::vector<std::string> text;  // the screen's 25 text rows of 40 characters
    unsigned refusals = 0, takeBacks = 0;
    unsigned jumps = 0;  // new games and restarts so far
};

struct ProgramView;
// The game's view (programView(), which a host passes on: the game provides
// it) with the screen's text as it is now.
GameView gameViewOf(const ProgramView& program);

// A square's name: column 0 is file a, row 0 (the top, player 2's side) rank 8.
std::string squareName(int row, int col);

// Where each player's pieces stand, whose turn it is and a check; before a
// game is on the board, that there is none yet.
std::string positionWords(const GameView& view);
// What the panel and the message line say now, in one line: whose turn it
// is, the piece chosen, "Check", the message; at the end, the winner line
// and the question.
std::string panelWords(const GameView& view);

// The sentences for what changed from one view to the next.
class GameWords {
public:
    std::vector<std::string> after(const GameView& now);

private:
    std::optional<GameView> last;
};

// The words of the game as it goes, for a host: it marks when the screen
// or the input changed, and at a point where the game waits with nothing
// pending takes the sentences for what changed since.
class GameTeller {
public:
    void changed() { due = true; }
    // Nothing when nothing changed; else the sentences (maybe none) for the
    // view now, which view() then gives.
    std::optional<std::vector<std::string>> settled(ProgramView (*program)());
    const GameView& view() const { return shown; }

private:
    GameWords words;
    GameView shown;
    bool due = true;
};
