// Move validation: the owner test that every move passes first, the saved
// squares and codes, and the refusal report. The rules of the single pieces
// are not judged yet: a move that passes the owner test stands.
#include "rules/move_validation.h"

#include "display/layout.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "sound/fm.h"

void refuseMove()
{
    state.toCol = state.fromCol;
    state.toRow = state.fromRow;
    state.moveRefused = 1;
}

void validateMove()
{
    const int fromOwner = ownerOf(state.board(state.fromRow, state.fromCol));
    const int toOwner = ownerOf(state.board(state.toRow, state.toCol));
    if (toOwner == fromOwner) {
        state.toCol = state.fromCol;
        state.toRow = state.fromRow;
        refusalReport();
        return;
    }
    state.savedToCode = state.board(state.toRow, state.toCol);
    state.savedToCol = state.toCol;
    state.savedToRow = state.toRow;
    state.savedFromCode = state.board(state.fromRow, state.fromCol);
    if (state.moveRefused == 1)
        refusalReport();
}

void refusalReport()
{
    state.messageText = "   You can't do that!    ";
    state.messageTime = timeOfDay();
    state.messageAge = 0;
    serviceMessageLine();
    playRefusalTones();
    state.moveRefused = 0;
    state.pieceChosen = 0;
    state.chosenName = std::string(8, ' ');
}
