// All game state in one aggregate, each subsystem's share declared in its own
// header; a restart clears it all at once (state = {}).
#pragma once

#include "display/display_state.h"
#include "input/input_state.h"
#include "rules/board.h"

struct GameState : RulesState, DisplayState, InputState {
    std::string playAgainAnswer;  // the key that answered "PLAY AGAIN Y / N ?"
    bool asking = false;          // the game waits for that answer
    // For the words that tell the game (platform/program.h): refusals shown
    // on the message line and moves taken back, since the program started.
    unsigned refusalsShown = 0, movesTakenBack = 0;
};

extern GameState state;
