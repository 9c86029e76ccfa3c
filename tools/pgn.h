// Games in PGN for the replay tool: read with pgn-extract, played as a
// player's clicks, and the moves a game accepted written back as PGN.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chess/chess.h"
#include "platform/script/input_script.h"
#include "platform/script/script_player.h"

// A file the tool cannot use: unreadable, broken PGN, no such game.
struct PgnError {
    std::string message;
};

// The replay stops at a move it cannot play; exit status 3.
struct PgnRefusal {
    std::string message;
};
constexpr int refusedMoveStatus = 3;

struct PgnMove {
    std::string number;  // "13." for White's move, "13..." for Black's
    std::string text;    // as the file writes it, "exf1=Q+"
    std::string uci;     // squares, "e2f1q"
    std::string fen;     // the position after it
    std::string name() const { return number + " " + text; }
};

// A tag pair, its value as PGN writes it (quotes and backslashes escaped).
struct PgnTag {
    std::string name, value;
};

struct PgnGame {
    std::vector<PgnTag> tags;      // as pgn-extract reads them, the seven standard ones first
    std::vector<PgnMove> moves;    // the main line up to the first move that cannot be made
    std::string unplayable;        // that move ("13. Nf3"), or empty
    std::string unplayableReason;  // pgn-extract's words on it
    bool setUp = false;            // it begins from a position of its FEN tag
};

// The main line of game `number` (from 1) of the file. The file is read as
// the other chess programs write PGN: what pgn-extract cannot read of it is
// put into a form it reads first (see pgn_extract.cpp).
PgnGame readPgnGame(const std::string& path, int number);

// The tags of a game played from a script: the seven standard ones, White
// "Player 1", Black "Player 2".
std::vector<PgnTag> scriptGameTags(const std::string& result, const std::string& date);
// The tags of a game played from a PGN game: the source's, but those that
// describe another game (a set-up position, a count of moves); its Result
// stands when the whole game was played, else `ownResult`.
std::vector<PgnTag> sourceGameTags(const std::vector<PgnTag>& source, const std::string& ownResult,
                                   bool wholeGamePlayed);

// The moves as one PGN game in SAN with the tags (the result is that of the
// Result tag), written by pgn-extract to `path`. Returns how many moves
// pgn-extract took: fewer than given when one was not chess.
struct PgnWritten {
    std::size_t moves = 0;
    std::string problem;  // pgn-extract's words on the first move it refused
};
PgnWritten writePgnGame(const std::string& path, const std::vector<std::string>& uciMoves,
                        const std::vector<PgnTag>& tags);

// Watches a replay between input events and keeps the moves the game
// accepted (as squares, "e1g1"), each game of the session apart, and the
// result a winner line on the screen names.
class MoveWatcher {
public:
    struct Game {
        std::vector<std::string> moves;
        std::string result = "*";
        std::string started;  // the date of its program start, when the journal marks it
        int number = 1;       // its number among the games since that start
        // FEN's move counters: moves since a capture or a pawn move, and
        // the number of the move to come.
        int halfmoveClock = 0, fullmoveNumber = 1;
    };
    void observe();
    // The program starts afresh (a journal's mark): the games from here on
    // are counted from 1 and carry its date.
    void programStarted(const std::string& date);
    // The game now beginning is game `number` since the program's start (a
    // journal begun afresh after a finished game says so).
    void numberGame(int number);
    // Every game is kept for allGames(); else only the last with a move.
    void keepEveryGame(bool keep) { keepAll = keep; }
    const std::vector<Game>& allGames() const { return games; }
    // The moves of the last game in which one was made.
    const std::vector<std::string>& moves() const;
    std::string result() const;
    // The position on the board as FEN, with the move counters of the game
    // it stands in.
    std::string fen() const;
    // Moves seen on the board that do not read as one move.
    const std::vector<std::string>& puzzles() const { return unreadable; }

private:
    std::vector<Game> games{1};
    bool keepAll = false;
    void beginGame(bool programStart);
    std::optional<chess::Position> lastPosition;
    std::string lastPlayer;
    std::vector<std::string> unreadable;
    const Game& shown() const;
};

// Actions that the replay tool's shot hook sees as watch points rather
// than screenshots; the number is how many right presses came before.
bool isWatchPoint(const std::string& shotName, int& rightPressesBefore);
// The script with a watch point before every press and every key, as it is
// read: a script of any length is watched in flat memory.
ScriptSource withWatchPoints(ScriptSource script);
// The clicks that play the moves, each as a player makes it: a left click
// on the piece, the pointer moved, a right click on its target.
std::vector<ScriptAction> clicksForMoves(const std::vector<PgnMove>& moves);

// Plays a PGN game in the replay: checks each move as the game took it.
class PgnPlayer {
public:
    explicit PgnPlayer(const PgnGame& game);
    // The moves to click: the game's, up to one that this game cannot have.
    const std::vector<PgnMove>& playable() const { return toPlay; }
    // Throws PgnRefusal for the first of the first `tried` moves that the
    // game refused or played otherwise than the file.
    void check(int tried);
    // After the run: throws PgnRefusal for a move that could not be played.
    void finish();
    int played() const { return checked; }

private:
    std::vector<PgnMove> toPlay;
    std::string notPlayed, notPlayedReason;
    int checked = 0;
};
