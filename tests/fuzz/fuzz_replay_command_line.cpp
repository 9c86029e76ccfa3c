// The fuzz target of chess-replay's command line: the program itself (its
// main, renamed) run on the arguments, in the scratch directory.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

int chessReplayMain(int argc, char** argv);

int fuzzReplayCommandLine(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments = {"chess-replay", ""};
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    // Plain names only: whatever it writes stays in the scratch directory.
    for (const std::string& argument : arguments)
        if (argument.find('/') != std::string::npos || argument == "..")
            return 0;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return inScratchDirectory([&] {
        std::istringstream noInput;
        std::ostringstream thrownAway;
        auto* in = std::cin.rdbuf(noInput.rdbuf());
        auto* out = std::cout.rdbuf(thrownAway.rdbuf());
        auto* err = std::cerr.rdbuf(thrownAway.rdbuf());
        const int status = chessReplayMain(static_cast<int>(argv.size()) - 1, argv.data());
        std::cin.rdbuf(in);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        if (status < 0 || status > 3)
            std::abort();  // the exit statuses it documents
    });
}
