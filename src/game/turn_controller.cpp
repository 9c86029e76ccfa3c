// The turn controller: choose, place (the chess core plays the move), and
// the new-game key.
#include "game/turn_controller.h"

#include "display/pictures.h"
#include "game/game_state.h"
#include "game/startup.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/move_validation.h"

namespace {

bool ownCode(PieceCode code)
{
    return (state.currentPlayer == Player::one && ownerOf(code) == 1) ||
           (state.currentPlayer == Player::two && ownerOf(code) == 2);
}

// Only a left click on the board chooses: one off the board leaves the choice
// as it stands.
void choose()
{
    if (!state.pointerOnBoard)
        return;
    state.fromCol = state.toCol;
    state.fromRow = state.toRow;
    state.drawCol = state.toCol;
    state.drawRow = state.toRow;
    const PieceCode v = state.board(state.toRow, state.toCol);
    if (isEmpty(v) || ownCode(v)) {
        state.chosenPiece = v;
        state.chosenRow = state.toRow;
        state.chosenCol = state.toCol;
        nameChosenPicture();
        state.pieceChosen = true;
    }
}

// The chess core plays the move the validation accepted: the piece goes to
// the target (a pawn on the last row as a queen), a piece taken is gone, a
// castling rook and a pawn taken in passing move with it, the castling rights
// and the chance of taking in passing follow, and the turn passes. A move
// that leaves the mover's king attacked is played too; the king scan takes
// it back.
void place()
{
    if (state.fromCol == state.toCol && state.fromRow == state.toRow)
        return;
    if (!ownPieceChosen())
        return;
    const chess::Move move = moveOfPlace();
    if (chess::judgeMove(state.position, move) == chess::Verdict::againstThePieceRule)
        return;
    state.position = chess::play(state.position, move);
    drawBoard();
    state.chosenName = std::string(8, ' ');
}

}  // namespace

void turnController()
{
    if (state.buttonCode == 1)
        state.command = Command::choose;
    if (state.buttonCode == 2)
        state.command = Command::place;
    if (state.buttonCode != 0) {
        state.pointerX = 100;
        state.pointerY = 100;
    }
    switch (state.command) {
    case Command::choose:
        choose();
        break;
    case Command::place:
        place();
        break;
    case Command::newGameKey:
        jumpToNewGame();
    case Command::none:
    case Command::key:
        break;
    }
}
