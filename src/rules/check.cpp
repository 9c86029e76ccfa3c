// Check detection: the attack test on a king's square, the announcement and
// erasing of the check notice, the take-back of a move into check, and the
// scan of both kings that ends by drawing the status panel.
#include "rules/check.h"

#include <array>
#include <utility>

#include "display/layout.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/move_validation.h"
#include "sound/fm.h"

namespace {

// The pieces that attack one player's king: the other player's codes. The
// other king never counts as an attacker.
struct AttackerSet {
    PieceCode pawn, knight, bishop, rook, queen;
};

AttackerSet attackersOf(const std::string& kingOwner)
{
    if (kingOwner == "1")
        return {2, 4, 6, 8, 12};
    return {3, 5, 7, 9, 13};
}

// The first piece met along a line, at most 7 cells out (the border reads 0),
// attacks when it is one of the two codes. Every piece blocks, kings too.
bool lineAttacks(int row, int col, int dr, int dc, PieceCode a, PieceCode b)
{
    for (int distance = 1; distance <= 7; ++distance) {
        const PieceCode code = state.board(row + dr * distance, col + dc * distance);
        if (code >= 2)
            return code == a || code == b;
    }
    return false;
}

bool attacked(int row, int col, const std::string& kingOwner)
{
    const AttackerSet a = attackersOf(kingOwner);
    // Player 1's pawns move up the screen, so they attack player 2's king from
    // the row below it; player 2's pawns from the row above.
    const int pawnRow = kingOwner == "2" ? row + 1 : row - 1;
    if (state.board(pawnRow, col - 1) == a.pawn || state.board(pawnRow, col + 1) == a.pawn)
        return true;
    constexpr std::array<std::pair<int, int>, 8> knightSteps = {
        {{1, -2}, {1, 2}, {-1, -2}, {-1, 2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}}};
    for (const auto& [dr, dc] : knightSteps)
        if (state.board(row + dr, col + dc) == a.knight)
            return true;
    constexpr std::array<std::pair<int, int>, 4> straight = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (const auto& [dr, dc] : straight)
        if (lineAttacks(row, col, dr, dc, a.rook, a.queen))
            return true;
    constexpr std::array<std::pair<int, int>, 4> diagonal = {{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}};
    for (const auto& [dr, dc] : diagonal)
        if (lineAttacks(row, col, dr, dc, a.bishop, a.queen))
            return true;
    return false;
}

void showCheckNotice()
{
    setTextColour(64);
    moveTextCursor(24, 5);
    printText("Check", false);
}

// Five blanks in whatever colour is set.
void eraseCheckNotice()
{
    moveTextCursor(24, 5);
    printText("     ", false);
}

// Only the move's source and target come back: a pawn taken in passing or a
// castling rook stays where the move put it.
void takeBack()
{
    state.currentPlayer = state.currentPlayer == "1" ? "2" : "1";
    state.board(state.toRow, state.toCol) = state.savedToCode;
    state.board(state.fromRow, state.fromCol) = state.savedFromCode;
    if (!state.playerInCheck.empty())
        state.reannounceCheck = 1;
    eraseCheckNotice();
    state.playerInCheck = "";
    refusalReport();
}

// False when the scan ended early: with nothing chosen (the first pass, or
// after a refusal) it ends at the king of the player to move.
bool testBothKings()
{
    const auto cell = [] { return state.board(state.kingRow, state.kingCol); };
    for (state.kingRow = 0; state.kingRow <= 7; ++state.kingRow)
        for (state.kingCol = 0; state.kingCol <= 7; ++state.kingCol) {
            // The cell and currentPlayer are read anew for every test: a
            // take-back changes both for the rest of the scan.
            if (cell() == 10 && state.currentPlayer == "2") {
                testKing(state.kingRow, state.kingCol, "2", KingTestMode::PlayerToMove);
                if (state.pieceChosen == 0)
                    return false;
            }
            if (cell() == 11 && state.currentPlayer == "1") {
                testKing(state.kingRow, state.kingCol, "1", KingTestMode::PlayerToMove);
                if (state.pieceChosen == 0)
                    return false;
            }
            if (cell() == 10 && state.currentPlayer == "1")
                testKing(state.kingRow, state.kingCol, "2", KingTestMode::LastMover);
            if (cell() == 11 && state.currentPlayer == "2")
                testKing(state.kingRow, state.kingCol, "1", KingTestMode::LastMover);
        }
    return true;
}

}  // namespace

void testKing(int kingRow, int kingCol, std::string kingOwner, KingTestMode mode)
{
    const bool isAttacked = attacked(kingRow, kingCol, kingOwner);
    switch (mode) {
    case KingTestMode::Probe:
        if (isAttacked)
            state.attackFound = 1;
        break;
    case KingTestMode::PlayerToMove:
        if (!isAttacked) {
            eraseCheckNotice();
            state.playerInCheck = "";
        } else if (state.playerInCheck != state.currentPlayer) {
            // Also when the other player's check is still on record (a check
            // answered by a check): the new one is shown and recorded, so the
            // game end names the right winner.
            showCheckNotice();
            checkAlarm();
            state.playerInCheck = state.currentPlayer;
        }
        break;
    case KingTestMode::LastMover:
        if (isAttacked)
            takeBack();
        break;
    }
}

void scanKings()
{
    state.reannounceCheck = 0;
    // A take-back that erased a standing check shows it again, without the alarm.
    if (testBothKings() && state.reannounceCheck == 1) {
        showCheckNotice();
        state.playerInCheck = state.currentPlayer;
    }
    drawStatusPanel();
}
