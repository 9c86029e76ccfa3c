// The game's rules against an independent move generator: random games,
// played with mouse clicks through the real main loop, with illegal attempts
// mixed in. Stockfish lists the legal moves of each position; every legal
// move must be accepted and every other attempt refused, the board unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "rules/board.h"
#include "stockfish.h"
#include "support.h"

namespace {

// Board codes of a FEN's piece placement, row 0 at the top (rank 8); empty
// squares hold the light-where-even shade of the game's setup file.
Board boardOf(const std::string& placement)
{
    static const std::map<char, PieceCode> codes = {{'p', 2},  {'P', 3},  {'n', 4},  {'N', 5},
                                                    {'b', 6},  {'B', 7},  {'r', 8},  {'R', 9},
                                                    {'k', 10}, {'K', 11}, {'q', 12}, {'Q', 13}};
    Board board;
    int row = 0, col = 0;
    for (const char c : placement) {
        if (c == '/') {
            ++row, col = 0;
        } else if (c >= '1' && c <= '8') {
            for (int i = 0; i < c - '0'; ++i, ++col)
                board(row, col) = (row + col) % 2 == 0 ? 1 : 0;
        } else {
            board(row, col++) = codes.at(c);
        }
    }
    return board;
}

Square squareOf(const std::string& uci, std::size_t at)
{
    return {'8' - uci[at + 1], uci[at] - 'a'};
}

// One attempt at a move, and what the game should then show.
struct Attempt {
    std::string move;  // UCI
    bool legal;
    Board expected;
    std::string player;  // to move afterwards
};

bool special(const std::string& move, const Board& board)
{
    const Square from = squareOf(move, 0), to = squareOf(move, 2);
    const PieceCode mover = board(from.row, from.col);
    const bool castling = (mover == 10 || mover == 11) && std::abs(to.col - from.col) == 2;
    const bool pawnAslant = (mover == 2 || mover == 3) && from.col != to.col;
    const bool inPassing = pawnAslant && board(to.row, to.col) < 2;
    return castling || inPassing || move.size() == 5;
}

// A random game of at most `plies` moves, with illegal attempts before some
// of them. Moves that castle, take in passing or promote are preferred, and
// promotions are to a queen only, the only promotion the game has.
std::vector<Attempt> randomGame(Stockfish& engine, std::uint64_t seed, int plies)
{
    std::mt19937_64 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<Attempt> attempts;
    std::string moves, fen;
    std::vector<std::string> legal = engine.legalMoves(moves, fen);
    for (int ply = 0; ply < plies && !legal.empty(); ++ply) {
        const Board board = boardOf(fen);
        const std::string player = ply % 2 == 0 ? "1" : "2";
        const auto isLegal = [&](const std::string& move) {
            for (const std::string& m : legal)
                if (m.substr(0, 4) == move)
                    return true;
            return false;
        };
        for (std::size_t tries = pick(3); tries > 0; --tries) {
            std::string move = "a1a1";
            do {
                move[0] = static_cast<char>('a' + pick(8));
                move[1] = static_cast<char>('1' + pick(8));
                move[2] = static_cast<char>('a' + pick(8));
                move[3] = static_cast<char>('1' + pick(8));
                // Mostly from a square of the player's own.
            } while (isLegal(move) ||
                     (pick(4) != 0 && ownerOf(board(squareOf(move, 0).row,
                                                    squareOf(move, 0).col)) != std::stoi(player)));
            attempts.push_back({move, false, board, player});
        }
        std::vector<std::string> choices;
        for (const std::string& m : legal)
            if (m.size() == 4 || m[4] == 'q')
                for (int weight = special(m, board) ? 12 : 1; weight > 0; --weight)
                    choices.push_back(m);
        if (choices.empty())
            break;
        const std::string move = choices[pick(choices.size())];
        moves += (moves.empty() ? "" : " ") + move;
        legal = engine.legalMoves(moves, fen);
        attempts.push_back({move.substr(0, 4), true, boardOf(fen), player == "1" ? "2" : "1"});
    }
    return attempts;
}

std::string scriptOf(const std::vector<Attempt>& attempts)
{
    std::ostringstream script;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const Square from = squareOf(attempts[i].move, 0), to = squareOf(attempts[i].move, 2);
        script << "left " << from.row << ' ' << from.col << "\nright " << to.row << ' ' << to.col
               << "\nmove 5 5\nshot a" << i << '\n';
    }
    return script.str();
}

}  // namespace

TEST(Legality, EveryLegalMoveIsAcceptedAndEveryOtherAttemptRefused)
{
    Stockfish engine;
    ASSERT_TRUE(engine.running()) << Stockfish::path << " (Debian's stockfish) is needed";
    DataDirectory data;
    int castlings = 0, passings = 0, promotions = 0, refusals = 0, moves = 0;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        const std::vector<Attempt> attempts = randomGame(engine, seed, 120);
        std::vector<std::string> faults;
        headlessReset();
        headlessOnShot([&](const std::string& name) {
            const Attempt& a = attempts[std::stoul(name.substr(1))];
            std::ostringstream differences;
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (state.board(row, col) != a.expected(row, col))
                        differences << " (" << row << ", " << col << ") " << state.board(row, col)
                                    << " not " << a.expected(row, col);
            if (state.currentPlayer != a.player)
                differences << " player " << state.currentPlayer << " not " << a.player;
            if (!differences.str().empty())
                faults.push_back(name + " " + a.move + (a.legal ? " legal:" : " illegal:") +
                                 differences.str());
        });
        headlessLoadScript(parseInputScript(scriptOf(attempts)));
        const std::string fatal = fatalMessageOf([] {
            try {
                runProgram();
            } catch (const HostStop&) {
            }
        });
        EXPECT_EQ(fatal, "") << "seed " << seed;
        EXPECT_TRUE(faults.empty()) << "seed " << seed << ", first of " << faults.size() << ": "
                                    << (faults.empty() ? "" : faults.front());
        Board board = boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
        for (const Attempt& a : attempts) {
            a.legal ? ++moves : ++refusals;
            const Square from = squareOf(a.move, 0), to = squareOf(a.move, 2);
            const PieceCode mover = a.expected(to.row, to.col);
            if (a.legal && (mover == 10 || mover == 11) && std::abs(to.col - from.col) == 2)
                ++castlings;
            if (a.legal && (mover == 2 || mover == 3) && from.col != to.col &&
                board(to.row, to.col) < 2)
                ++passings;
            if (a.legal && (mover == 12 || mover == 13) && board(from.row, from.col) != mover)
                ++promotions;
            board = a.expected;
        }
    }
    // The games reached what the rules single out.
    EXPECT_GT(castlings, 3);
    EXPECT_GT(passings, 3);
    EXPECT_GT(promotions, 3);
    std::printf("%d moves, %d refused attempts, %d castlings, %d in passing, %d promotions\n",
                moves, refusals, castlings, passings, promotions);
}
