// The game told in words, for a player who cannot see the screen: what each
// event changed (a move with its capture, castling, taking in passing or
// promotion, a refusal, a take-back, a check, whose turn it is, the end's
// winner line and question), where the pieces stand, and what the panel and
// the message line say. The words are read off the game's own view of what
// it shows (platform/program.h), never off the screen, nor worked out from
// the rules. The page and the window both tell the game with these words.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/program.h"

// What the game shows at one moment, and how many new games and restarts
// came before it.
struct GameView : ProgramView {
    unsigned jumps = 0;
};

// The game's view (programView(), which a host passes on: the game provides
// it) as it is now.
GameView gameViewOf(const ProgramView& program);

// A square's name: column 0 is file a, row 0 (the top, player 2's side) rank 8.
std::string squareName(int row, int col);
// A square as the words say it: its name, or with the file said as a word
// ("alfa 2"), as blind players' tournaments say squares, when that is set.
std::string spokenSquare(int row, int col);
void sayFilesAsWords(bool on);
bool filesSaidAsWords();
// The player (1 or 2) whose piece a board code is, 0 for an empty square;
// and the name of its kind ("pawn" .. "queen").
int pieceOwner(int code);
std::string pieceKindName(int code);

// Where each player's pieces stand, whose turn it is and a check; before a
// game is on the board, that there is none yet.
std::string positionWords(const GameView& view);
// What the panel and the message line say now, in one line: whose turn it
// is, the piece chosen, "Check", the message; at the end, the winner line
// and the question.
std::string panelWords(const GameView& view);

// The sentences for what changed from one view to the next, and the moves
// of the game on the board so far, in their words.
class GameWords {
public:
    std::vector<std::string> after(const GameView& now);
    const std::vector<std::string>& moves() const { return played; }

private:
    std::optional<GameView> last;
    std::vector<std::string> played;
};

// Fewer words: only the moves of the player other than `own` (0: none is
// this device's), refusals, check and the game's questions; not whose turn
// it is.
std::vector<std::string> fewerWords(const std::vector<std::string>& said, int own);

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
    const std::vector<std::string>& moves() const { return words.moves(); }

private:
    GameWords words;
    GameView shown;
    bool due = true;
};
