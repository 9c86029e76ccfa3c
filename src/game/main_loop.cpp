// The main loop: one input event per pass, and the entry that catches the
// jumps into a new game and the restarts.
#include "game/game_state.h"
#include "game/input_step.h"
#include "game/startup.h"
#include "game/turn_controller.h"
#include "platform/machine/control.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/check.h"
#include "rules/invariants.h"

namespace {

// Debug and sanitizer builds check the game state after every pass.
constexpr bool checkEveryPass = CHESS_CHECK_INVARIANTS;

}  // namespace

void mainLoop()
{
    for (;;) {
        programSettled();
        scanKings();
        inputStep();
        turnController();
        if constexpr (checkEveryPass)
            if (const std::string fault = invariantFault(); !fault.empty())
                fatalError("Game state broken", fault);
    }
}

void runProgram()
{
    Jump next = Jump::restart;
    for (;;) {
        try {
            if (next == Jump::newGame) {
                newGame();
            } else {
                state = {};
                startUp();
            }
        } catch (const ProgramJump& jump) {
            if (jump.to == Jump::end)
                return;
            next = jump.to;
        }
    }
}
