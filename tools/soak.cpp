// chess-soak: long random play on the headless host. It drives the real main
// loop, whose state is checked after every pass (this program is linked with
// the checking main loop), with random events made as they are needed:
// clicks of the left, right or both buttons on and off the board, pointer
// moves, keys, N, Esc with every kind of answer, and waits. The program may
// end only through its own dialogue (the answer N); it is then started again.
//   chess-soak [--data DIR] [--seed N] EVENTS
// Prints the events made, events per second and peak memory; exits 1 at the
// first broken state or any other end, naming the event and the seed.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/program.h"
#include "rules/board.h"

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Random events, each turned into the timed actions of a person making it.
class RandomPlay {
public:
    RandomPlay(unsigned seed, long events) : random(seed), eventsLeft(events) {}

    std::optional<ScriptAction> next()
    {
        while (pending.empty()) {
            if (eventsLeft == 0)
                return std::nullopt;
            --eventsLeft;
            ++made;
            makeEvent();
        }
        ScriptAction action = std::move(pending.front());
        pending.pop_front();
        return action;
    }

    long eventsMade() const { return made; }

private:
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    void add(ScriptAction::Kind kind, int x = 0, int y = 0, int buttons = 0, std::string text = {})
    {
        pending.push_back({.atMilliseconds = time,
                           .kind = kind,
                           .x = x,
                           .y = y,
                           .buttons = buttons,
                           .text = std::move(text)});
    }

    void moveTo(int x, int y)
    {
        add(ScriptAction::Kind::pointer, x, y);
        pointerX = x;
        pointerY = y;
        time += 1 + below(30);
    }

    // Somewhere on a board square, or anywhere on the screen.
    std::pair<int, int> spot(bool onBoard)
    {
        if (!onBoard)
            return {below(640), below(200)};
        return {2 * (131 + 20 * below(8) + below(20)) + below(2), 20 + 20 * below(8) + below(20)};
    }

    // A pointer position on board square (row, col).
    std::pair<int, int> onSquare(int row, int col)
    {
        return {2 * (131 + 20 * col + below(20)) + below(2), 20 + 20 * row + below(20)};
    }

    void click(int buttons, bool onBoard) { click(buttons, spot(onBoard)); }

    void click(int buttons, std::pair<int, int> at)
    {
        const auto [x, y] = at;
        if (x == pointerX && y == pointerY)
            moveTo(x ^ 1, y);
        moveTo(x, y);
        add(ScriptAction::Kind::buttons, 0, 0, buttons);
        time += 1 + below(150);  // now and then released within a poll or two
        add(ScriptAction::Kind::buttons, 0, 0, 0);
        time += 1 + below(40);
    }

    void key(const std::string& key)
    {
        add(ScriptAction::Kind::key, 0, 0, 0, key);
        time += 1 + below(40);
    }

    // One of the player's own pieces chosen and placed: half the time by a
    // legal move the chess core lists, so that games go on long enough to
    // reach castling, taking in passing and promotion; otherwise on a square
    // near it, where a move is likelier to be allowed than anywhere.
    void tryMove()
    {
        const chess::MoveList legal = chess::legalMoves(rules.position);
        if (!legal.empty() && below(2) == 0) {
            const chess::Move move =
                legal[static_cast<std::size_t>(below(static_cast<int>(legal.size())))];
            click(1, onSquare(chess::rowOf(move.from), chess::colOf(move.from)));
            click(2, onSquare(chess::rowOf(move.to), chess::colOf(move.to)));
            return;
        }
        const chess::Bitboard own =
            rules.position.byColor[static_cast<std::size_t>(rules.position.sideToMove)];
        std::vector<std::pair<int, int>> pieces;
        for (chess::Square s = 0; s < 64; ++s)
            if (own & (chess::Bitboard{1} << s))
                pieces.push_back({chess::rowOf(s), chess::colOf(s)});
        if (pieces.empty())
            return;
        const auto [row, col] =
            pieces[static_cast<std::size_t>(below(static_cast<int>(pieces.size())))];
        const int toRow = std::clamp(row + below(5) - 2, 0, 7);
        const int toCol = std::clamp(col + below(5) - 2, 0, 7);
        click(1, onSquare(row, col));
        click(2, onSquare(toRow, toCol));
    }

    void makeEvent()
    {
        static const std::string keys[] = {"a",
                                           "z",
                                           "Y",
                                           "N",
                                           "n",
                                           "y",
                                           "1",
                                           " ",
                                           "\r",
                                           "\b",
                                           std::string("\0H", 2),
                                           std::string("\0;", 2)};
        const int kind = below(100);
        if (kind < 30) {
            tryMove();
        } else if (kind < 45) {
            click(1, below(10) != 0);  // choose
        } else if (kind < 60) {
            click(2, below(10) != 0);  // place
        } else if (kind < 64) {
            click(3, below(2) != 0);  // both buttons
        } else if (kind < 78) {
            const auto [x, y] = spot(below(2) != 0);
            moveTo(x, y);
        } else if (kind < 89) {
            key(keys[below(static_cast<int>(std::size(keys)))]);
        } else if (kind < 90) {
            key("n");  // a new game
        } else if (kind < 91) {
            // Give up, then answer: keys that are no answer first, now and
            // then, then Y (play again) or, rarely, N (leave).
            key("\x1b");
            for (int i = below(3); i > 0; --i)
                key(keys[below(4)]);
            key(below(8) == 0 ? "n" : "y");
        } else {
            time += below(10) == 0 ? 1000 * (1 + below(600)) : below(3000);  // a wait
        }
    }

    std::mt19937 random;
    long eventsLeft;
    long made = 0;
    std::deque<ScriptAction> pending;
    std::int64_t time = 0;
    int pointerX = 320, pointerY = 100;  // where the mouse driver starts
};

int usage()
{
    std::fprintf(stderr, "usage: chess-soak [--data DIR] [--seed N] EVENTS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string data = ".";
    unsigned seed = 1;
    long events = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (arg == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (events < 0 && !arg.empty() &&
                 arg.find_first_not_of("0123456789") == std::string::npos)
            events = std::strtol(arg.c_str(), nullptr, 10);
        else
            return usage();
    }
    if (events < 0)
        return usage();
    std::error_code error;
    std::filesystem::current_path(data, error);
    if (error) {
        std::fprintf(stderr, "chess-soak: no directory %s\n", data.c_str());
        return 2;
    }

    RandomPlay play(seed, events);
    headlessReset();
    headlessStreamScript([&play] { return play.next(); });
    // Turns passed, seen at the input waits, to show that play goes on.
    long turns = 0;
    std::string lastPlayer;
    headlessOnPointerPoll([&] {
        if (rules.currentPlayer != lastPlayer && !lastPlayer.empty())
            ++turns;
        lastPlayer = rules.currentPlayer.text();
    });
    const auto began = std::chrono::steady_clock::now();
    long starts = 0, memoryAtTenth = 0;
    for (;;) {
        ++starts;
        try {
            runProgram();
        } catch (const HostStop&) {
            break;  // every event made, and the program waits for the next
        } catch (const FatalError& fatal) {
            std::printf("chess-soak: seed %u, event %ld: %s\n", seed, play.eventsMade(),
                        fatal.message.c_str());
            return 1;
        }
        if (state.playAgainAnswer != "n" && state.playAgainAnswer != "N") {
            std::printf("chess-soak: seed %u, event %ld: the program ended by itself\n", seed,
                        play.eventsMade());
            return 1;
        }
        if (memoryAtTenth == 0 && play.eventsMade() >= events / 10)
            memoryAtTenth = peakKilobytes();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("chess-soak: %ld events in %.1f s (%.0f events/s), %ld turns passed, %ld program "
                "starts, the state sound after every pass; peak memory %.1f MB (%.1f MB after "
                "a tenth of the events)\n",
                play.eventsMade(), seconds, static_cast<double>(play.eventsMade()) / seconds, turns,
                starts, static_cast<double>(peakKilobytes()) / 1024.0,
                static_cast<double>(memoryAtTenth) / 1024.0);
    return 0;
}
