// The one game state, and each subsystem's view of its own share.
#include "game/game_state.h"

GameState state;
RulesState& rules = state;
DisplayState& display = state;
InputState& input = state;
