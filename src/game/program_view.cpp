// What the game shows, for the hosts' words that tell it: the board's cells
// and the counts of refusals and take-backs.
#include "game/game_state.h"
#include "platform/program.h"

ProgramView programView()
{
    ProgramView view;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            view.board[static_cast<std::size_t>(row * 8 + col)] = state.board(row, col);
    view.playerToMove = state.currentPlayer == Player::one ? 1 : 2;
    view.refusals = state.refusalsShown;
    view.takeBacks = state.movesTakenBack;
    return view;
}
