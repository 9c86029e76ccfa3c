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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/program.h"
#include "random_play.h"
#include "rules/board.h"

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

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
