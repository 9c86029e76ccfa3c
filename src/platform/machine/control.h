// The jumps that never return (a new game, a restart, the program's end) and
// fatal errors, carried as exceptions to the one place that catches them: the
// program's entry.
#pragma once

#include <functional>
#include <string>

enum class Jump { newGame, restart, end };

struct ProgramJump {
    Jump to;
};

struct FatalError {
    std::string message;  // the message and the file or operation involved
};

// The end the game did not ask for (the window closed, a signal): like
// endProgram, but the game in progress is kept to be brought back.
[[noreturn]] void leaveProgram();
// The new games and restarts so far (the words that tell the game start
// afresh at each).
unsigned programJumpCount();
// A fresh machine has made none; a checkpoint's machine had made `count`.
void resetProgramJumpCount(unsigned count = 0);
// Called as the game begins a new game (Jump::newGame: the program start's
// own and the new-game key's), restarts the program (Jump::restart) or ends
// it (Jump::end) itself, before the jump: the journal marks it.
void watchProgramJumps(std::function<void(Jump)> watcher);
