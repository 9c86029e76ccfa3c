// The jumps that never return (a new game, a restart, the program's end) and
// fatal errors, carried as exceptions to the one place that catches them: the
// program's entry.
#pragma once

#include <string>

enum class Jump { newGame, restart, end };

struct ProgramJump {
    Jump to;
};

struct FatalError {
    std::string message;  // the message and the file or operation involved
};
