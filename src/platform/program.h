// The program that a host runs. The game provides it; the hosts call it from
// their entry, and know nothing else of the game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Runs the program until it ends: start-up, then games, restarts included.
// Ends by returning; a fatal error ends it with a FatalError.
void runProgram();

// The program's own state as plain bytes, taken where it has settled (at
// programSettled, platform.h), for a checkpoint of the whole machine; and
// that state put back at the same place, so that the program goes on from
// there as it went on then. False, with nothing changed, for bytes this
// build did not write.
std::string programSnapshot();
bool restoreProgram(std::string_view snapshot);

// Why the game refused the last click that asked something of it.
enum class Refusal : std::uint8_t {
    none,
    nothingChosen,   // a place with none of the mover's pieces chosen: refused silently
    ownPieceThere,   // onto a square of the mover's own
    againstTheRule,  // not how that piece moves
    kingInCheck,     // it left the mover's king attacked: made, then taken back
};

// What the game shows, in its own terms, for whatever tells it or acts on
// it without looking at the screen (the words, typed moves, the remote rule
// of who may act): a layout change of the screen changes nothing here.
struct ProgramView {
    // The board's cells row by row from the top (column 0 at the left), each
    // a piece code as the setup file has them (0 and 1 empty; 2..13 pawn,
    // knight, bishop, rook, king and queen, even codes player 2's, odd
    // player 1's).
    std::array<int, 64> board{};
    bool inPlay = false;   // a game is on the board (not the title or the start-up)
    bool sliding = false;  // a new game's board slides into place
    int playerToMove = 1;  // 1 or 2
    bool check = false;    // "Check": the king of the player to move is attacked
    // The square (row * 8 + column) of the piece of the player to move that
    // the next place moves, while one is chosen.
    std::optional<int> chosen;
    std::string message;              // the message line, without its margins ("" when clear)
    bool question = false;            // the game asks "PLAY AGAIN Y / N ?"
    int winner = 0;                   // the player the end names as the winner, 1 or 2; 0 none
    Refusal refused = Refusal::none;  // why the last click was refused
    // A click now is thrown away unless the pointer moves first (the game
    // takes one click as one event): a host that makes clicks of its own
    // stirs the pointer before.
    bool awaitingMovement = false;
    // The game has taken in every input event so far and waits for the next
    // (or asks its question): what it shows is settled, and a key typed now
    // is taken, where one typed while it still works on an event may be
    // thrown away with what is left of that event.
    bool waitingForInput = false;
    // The moves the player to move may make by the rules of chess, from
    // square to square (row * 8 + column), each once: for reading a move as
    // players write it ("Nf3"), never for judging one, which the game does.
    struct Move {
        int from = 0, to = 0;
    };
    std::vector<Move> moves;
    // Counts since the program started: refusals the message line showed,
    // moves taken back.
    unsigned refusals = 0;
    unsigned takeBacks = 0;
};
ProgramView programView();
// The squares (bit row * 8 + column) of the pieces of either side that
// attack the square `square` by the rules of chess, for a player asking
// the board.
std::uint64_t programAttackers(int square);

// What a key means to the game: to give up (Esc, at any time but the
// question), a new game (N while a game is on), and the answers to its
// question (Y, and N there). The game reads its keys through this, and so
// may anything that takes keys on its behalf.
enum class GameKey : std::uint8_t { other, giveUp, newGame, yes, no };
// `key` as the platform's keyboard gives it: one character, "\x1b" for Esc.
GameKey gameKeyOf(const std::string& key, bool question);
