// The move validation over the chess core: the choice and owner tests, the
// core's verdict for the pawns with their captures, promotion and taking in
// passing, the knight and the line pieces, the king's step and castling, the
// refusal report and its gate, and the place that plays the move; then
// whole games that use them.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>

#include "game/game_state.h"
#include "game/turn_controller.h"
#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/machine/screen_text.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/move_validation.h"
#include "support.h"

namespace {

// Exactly 25 characters (3 blanks, 18 of text, 4 blanks), the width of the message line, so it can
// be compared whole with both state.messageText and the 25 cells read from the screen. A cleared
// line is 25 blanks for the same reason.
const std::string youCant = "   You can't do that!    ";

// One row of a verdict table. A Piece is row, column, code. The codes pair up by kind, even for
// player 2 and odd for player 1: 2 and 3 pawns, 4 and 5 knights, 6 and 7 bishops, 8 and 9 rooks,
// 10 and 11 kings, 12 and 13 queens. Code 0 is an empty dark square and 1 an empty light one.
// Player 1 moves towards row 0, player 2 towards row 7.
struct MoveCase {
    const char* what;
    std::vector<Piece> pieces;
    Square from, to;
    bool accepted;
};

// An empty board (light where row + column is even) with a few pieces on it.
class Rules : public testing::Test {
protected:
    // The framework runs this once per test, and the table loops call it again for each case, so
    // that no piece, message or recorded sound of one case reaches the next.
    void SetUp() override { setUpEmptyBoard(); }

    static void place(const std::vector<Piece>& pieces) { placePieces(pieces); }

    // The source's piece is chosen by its player and moved to the target by
    // a right click.
    static void tryMove(Square from, Square to)
    {
        // The piece is read from the board, so the pieces must be placed before this is called.
        // The same board cell supplies the owner below.
        state.chosenPiece = state.board(from.row, from.col);
        state.pieceChosen = true;
        // Eight characters wide, like the blank name that a refusal leaves behind.
        state.chosenName = "piece   ";
        state.chosenRow = from.row;
        state.chosenCol = from.col;
        const int owner = ownerOf(state.chosenPiece);
        // An empty source has owner 0 and gets no chosen owner. The optional must then not be
        // dereferenced, which is why the player to move is set only under the test below; for an
        // empty source it stays as the set-up left it.
        state.chosenOwner = owner == 0 ? std::nullopt : playerNamed(std::to_string(owner));
        // The turn is handed to whoever owns the source, so a table can mix both players' moves
        // without saying whose turn it is, and a refusal is then due to the move and not to the
        // turn.
        if (state.chosenOwner)
            state.currentPlayer = *state.chosenOwner;
        state.fromRow = from.row;
        state.fromCol = from.col;
        state.toRow = to.row;
        state.toCol = to.col;
        // Judges the move directly, without the turn controller. The outcome is read from the
        // state: a refusal pulls toRow and toCol back to the source and clears pieceChosen.
        validateMove();
    }

    // The turn controller's place of the move just judged.
    static void placeIt()
    {
        // Works on what tryMove left in the state. After a refusal no piece is chosen any more, so
        // this call must leave the board as it was; several tests below call it in both cases and
        // check just that.
        state.buttonCode = 2;
        state.command = Command::none;
        turnController();
    }

    // Each case on a fresh board. A refused move leaves the target on the
    // source and is reported (shown and sounded only with a piece chosen);
    // an accepted one keeps its target and its choice. Neither changes the
    // position: only the place plays the move.
    void expectVerdicts(const std::vector<MoveCase>& cases)
    {
        // The cases share one fixture object, so a case must rebuild everything it relies on. The
        // trace adds the case's name to a failure, as the line number is the same for the whole
        // table.
        for (const MoveCase& c : cases) {
            SCOPED_TRACE(c.what);
            SetUp();
            placePieces(c.pieces);
            // Copied after the pieces are placed and before the move is judged; a copy taken any
            // later could hide a change made by the validation itself.
            const chess::Position before = state.position;
            // False for the cases that start from an empty square. They are refused like the
            // others, but the message line stays blank.
            const bool chosen = isPiece(state.board(c.from.row, c.from.col));
            tryMove(c.from, c.to);
            EXPECT_EQ(state.toRow, c.accepted ? c.to.row : c.from.row);
            EXPECT_EQ(state.toCol, c.accepted ? c.to.col : c.from.col);
            EXPECT_EQ(state.pieceChosen, c.accepted);
            EXPECT_EQ(state.messageText, c.accepted || !chosen ? std::string(25, ' ') : youCant);
            EXPECT_TRUE(state.position.squares == before.squares);
        }
    }

    // As a member it is built before SetUp runs and lives until the test ends; the repeated SetUp
    // calls in the loops do not rebuild it.
    DataDirectory data;
};

}  // namespace

TEST_F(Rules, EachPieceGoesOnlyWhereItsRuleLetsIt)
{
    // Player 1's knight on (7, 1) with its neighbours on row 7 and row 6 filled and an enemy pawn
    // on (5, 1). Its target (5, 2), two rows and one column away, is empty, so the move must pass
    // whatever stands between.
    const std::vector<Piece> crowd = {{7, 1, 5}, {6, 0, 3}, {6, 1, 3}, {6, 2, 3},
                                      {7, 0, 9}, {7, 2, 7}, {5, 1, 2}};
    // Most boards hold no king at all, so the validation has to reach a verdict without one. The
    // "twin" cases put a piece of the same code in the way: a path test that took an equal code
    // for the moving piece itself would let them through. The bishop from (7, 2) to (4, 5), for
    // instance, crosses (6, 3) and (5, 4), and a piece on either one blocks it.
    const std::vector<MoveCase> cases = {
        // The owner test comes first.
        {"empty to empty", {}, {4, 4}, {3, 4}, false},
        {"onto an own piece", {{7, 0, 9}, {5, 0, 3}}, {7, 0}, {5, 0}, false},
        {"onto the source itself", {{7, 0, 9}}, {7, 0}, {7, 0}, false},
        {"an empty source chosen", {{0, 0, 8}}, {4, 4}, {0, 0}, false},

        {"pawn 1 double step from row 6", {{6, 4, 3}}, {6, 4}, {4, 4}, true},
        {"pawn 1 single step", {{5, 4, 3}}, {5, 4}, {4, 4}, true},
        {"pawn 1 double step blocked", {{6, 4, 3}, {5, 4, 2}}, {6, 4}, {4, 4}, false},
        {"pawn 1 double step past a twin", {{6, 4, 3}, {5, 4, 3}}, {6, 4}, {4, 4}, false},
        {"pawn 1 straight onto a piece", {{6, 4, 3}, {5, 4, 4}}, {6, 4}, {5, 4}, false},
        {"pawn 1 double step off row 6", {{5, 4, 3}}, {5, 4}, {3, 4}, false},
        {"pawn 1 three rows", {{6, 4, 3}}, {6, 4}, {3, 4}, false},
        {"pawn 1 backwards", {{5, 4, 3}}, {5, 4}, {6, 4}, false},
        {"pawn 1 sideways", {{5, 4, 3}}, {5, 4}, {5, 5}, false},
        {"pawn 1 aslant onto an empty cell", {{6, 4, 3}}, {6, 4}, {5, 5}, false},
        {"pawn 1 captures aslant", {{6, 4, 3}, {5, 5, 4}}, {6, 4}, {5, 5}, true},
        {"pawn 1 captures two rows out", {{6, 4, 3}, {4, 6, 4}}, {6, 4}, {4, 6}, false},
        {"pawn 1 captures backwards", {{4, 4, 3}, {5, 5, 4}}, {4, 4}, {5, 5}, false},
        {"pawn 2 double step from row 1", {{1, 3, 2}}, {1, 3}, {3, 3}, true},
        {"pawn 2 backwards", {{3, 3, 2}}, {3, 3}, {2, 3}, false},
        {"pawn 2 captures aslant", {{1, 3, 2}, {2, 4, 13}}, {1, 3}, {2, 4}, true},
        {"pawn 2 blocked at the target", {{1, 3, 2}, {3, 3, 9}}, {1, 3}, {3, 3}, false},
        {"in passing only past a pawn", {{3, 4, 3}, {3, 5, 4}}, {3, 4}, {2, 5}, false},

        {"knight jumps over a crowd", crowd, {7, 1}, {5, 2}, true},
        {"knight one column two rows", {{7, 1, 5}}, {7, 1}, {6, 3}, true},
        {"knight straight ahead", {{7, 1, 5}}, {7, 1}, {5, 1}, false},
        {"knight two and two", {{7, 1, 5}}, {7, 1}, {5, 3}, false},
        {"knight one column three rows", {{7, 1, 5}}, {7, 1}, {4, 2}, false},

        {"bishop on a clear diagonal", {{7, 2, 7}}, {7, 2}, {4, 5}, true},
        {"bishop past its own pawn", {{7, 2, 7}, {5, 4, 3}}, {7, 2}, {4, 5}, false},
        {"bishop past the other pawn", {{7, 2, 7}, {5, 4, 2}}, {7, 2}, {4, 5}, false},
        {"bishop past a twin bishop", {{7, 2, 7}, {6, 3, 7}}, {7, 2}, {4, 5}, false},
        {"bishop takes at the end", {{7, 2, 7}, {2, 7, 8}}, {7, 2}, {2, 7}, true},
        {"bishop along a row", {{7, 2, 7}}, {7, 2}, {7, 5}, false},
        {"bishop off the diagonal", {{7, 2, 7}}, {7, 2}, {4, 4}, false},

        {"rook past the other side", {{7, 0, 9}, {7, 3, 2}}, {7, 0}, {7, 7}, false},
        {"rook past a twin rook", {{7, 0, 9}, {7, 3, 9}}, {7, 0}, {7, 7}, false},
        {"rook down past a twin rook", {{0, 7, 8}, {3, 7, 8}}, {0, 7}, {6, 7}, false},
        {"rook past its own knight", {{7, 0, 9}, {7, 3, 5}}, {7, 0}, {7, 7}, false},
        {"rook up a column, taking", {{7, 0, 9}, {0, 0, 8}}, {7, 0}, {0, 0}, true},
        {"rook up a column past a piece", {{7, 0, 9}, {4, 0, 8}}, {7, 0}, {0, 0}, false},
        {"rook down a column", {{0, 7, 8}}, {0, 7}, {6, 7}, true},
        {"rook aslant", {{7, 0, 9}}, {7, 0}, {6, 1}, false},

        {"queen like a knight", {{7, 3, 13}}, {7, 3}, {5, 4}, false},
        {"queen past a twin queen", {{7, 3, 13}, {5, 3, 13}}, {7, 3}, {2, 3}, false},
        {"queen aslant past a twin queen", {{7, 3, 13}, {5, 5, 13}}, {7, 3}, {4, 6}, false},
        {"queen past the other queen", {{7, 3, 13}, {5, 3, 12}}, {7, 3}, {2, 3}, false},
        {"queen along a clear row", {{4, 3, 13}}, {4, 3}, {4, 0}, true},
        {"queen along a row past a piece", {{7, 3, 13}, {7, 1, 5}}, {7, 3}, {7, 0}, false},
        {"queen aslant, taking", {{7, 3, 13}, {4, 6, 2}}, {7, 3}, {4, 6}, true},
        {"queen aslant past a piece", {{7, 3, 13}, {5, 5, 12}}, {7, 3}, {4, 6}, false},

        {"king one step aslant", {{4, 4, 11}}, {4, 4}, {3, 3}, true},
        {"king one step back", {{4, 4, 10}}, {4, 4}, {5, 4}, true},
        {"king two rows", {{4, 4, 11}}, {4, 4}, {2, 4}, false},
        {"king two columns on a middle row", {{4, 4, 11}}, {4, 4}, {4, 6}, false},
        {"king three columns", {{7, 4, 11}}, {7, 4}, {7, 1}, false},
    };
    expectVerdicts(cases);
}

TEST_F(Rules, TheRefusalIsShownAndSoundedOnlyWithAPieceOfThePlayerToMoveChosen)
{
    // Player 1's pawn on (5, 4) asked to step back to (6, 4).
    const struct {
        // The board is the same for each case; only what the state says about the choice differs.
        // That separates the verdict, which is a refusal each time, from the report, which needs a
        // chosen piece that belongs to the player to move.
        const char* what;
        bool pieceChosen;
        PieceCode chosen;
        Player owner;
        bool shown;
    } cases[] = {
        {"the pawn chosen", true, 3, Player::one, true},
        {"an empty dark square chosen", true, 0, Player::one, false},
        {"an empty light square chosen", true, 1, Player::one, false},
        {"nothing chosen since a refusal", false, 3, Player::one, false},
        {"the other player's choice", true, 2, Player::two, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        place({{5, 4, 3}});
        // Filled in by hand rather than through tryMove, which would derive the choice and its
        // owner from the board and could not build the mismatched cases. The player to move is not
        // set here, so the cases rely on the set-up leaving player 1 to move.
        state.fromRow = 5, state.fromCol = 4, state.toRow = 6, state.toCol = 4;
        state.chosenRow = 5, state.chosenCol = 4;
        state.chosenPiece = c.chosen;
        state.chosenOwner = c.owner;
        state.pieceChosen = c.pieceChosen;
        validateMove();
        EXPECT_EQ(state.toRow, 5);  // refused all the same
        EXPECT_FALSE(state.pieceChosen);
        EXPECT_EQ(state.chosenName, "        ");
        // The message is checked twice, as the text held in the state and as the cells on the
        // screen from row 2, column 15, so a text that is stored but not drawn fails too.
        EXPECT_EQ(state.messageText, c.shown ? youCant : std::string(25, ' '));
        EXPECT_EQ(textCells(2, 15, 25), c.shown ? youCant : std::string(25, ' '));
        // One report makes 22 * 11 = 242 register writes. Later cases expect none at all, so this
        // holds only while the set-up starts the record afresh.
        EXPECT_EQ(recordedOplWrites().size(), c.shown ? 22u * 11 : 0u);
    }
}

TEST_F(Rules, APromotedPawnIsChosenAsAQueenAndPlacedAsOne)
{
    // The validation itself swaps the chosen piece, 3 for 13 or 2 for 12, and the place then
    // writes whatever is chosen. The blocked case shows that the swap must wait for the verdict:
    // the pawn stays 3 although its target is on the last row.
    const struct {
        MoveCase move;
        PieceCode chosenAfter;
        std::vector<Piece> after;  // cells after the place
    } cases[] = {
        {{"pawn 1 steps onto row 0", {{1, 4, 3}}, {1, 4}, {0, 4}, true},
         13,
         {{0, 4, 13}, {1, 4, 0}}},
        {{"pawn 2 takes on row 7", {{6, 3, 2}, {7, 4, 9}}, {6, 3}, {7, 4}, true},
         12,
         {{7, 4, 12}, {6, 3, 0}}},
        {{"no promotion when blocked", {{1, 4, 3}, {0, 4, 8}}, {1, 4}, {0, 4}, false},
         3,
         {{0, 4, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move.what);
        SetUp();
        placePieces(c.move.pieces);
        tryMove(c.move.from, c.move.to);
        // Checked before the place, since this is the step where the pawn has to have become a
        // queen already.
        EXPECT_EQ(state.chosenPiece, c.chosenAfter);
        EXPECT_EQ(state.toRow, c.move.accepted ? c.move.to.row : c.move.from.row);
        EXPECT_EQ(state.pieceChosen, c.move.accepted);
        placeIt();
        for (const Piece& p : c.after)
            EXPECT_EQ(state.board(p.row, p.col), p.code) << p.row << ", " << p.col;
    }
}

TEST_F(Rules, TakingInPassingOnlyRightAfterTheDoubleStepAndFromBesideThePawn)
{
    const struct {
        MoveCase move;
        // This is the square jumped over, not the one the pawn landed on. A pawn going from (6, 4)
        // to (4, 4) passes (5, 4), which is where the taking pawn must land.
        Square passed;  // the square of the double step just before; row -1 for none
    } cases[] = {
        {{"pawn 2 takes, target dark", {{4, 3, 2}, {4, 4, 3}}, {4, 3}, {5, 4}, true}, {5, 4}},
        {{"pawn 2 takes, target light", {{4, 4, 2}, {4, 5, 3}}, {4, 4}, {5, 5}, true}, {5, 5}},
        {{"pawn 1 takes to the right", {{3, 4, 3}, {3, 5, 2}}, {3, 4}, {2, 5}, true}, {2, 5}},
        {{"pawn 1 takes to the left", {{3, 4, 3}, {3, 3, 2}}, {3, 4}, {2, 3}, true}, {2, 3}},
        {{"not after another move", {{3, 4, 3}, {3, 5, 2}}, {3, 4}, {2, 5}, false}, {-1, 0}},
        {{"not past another pawn's step", {{3, 4, 3}, {3, 5, 2}, {3, 3, 2}}, {3, 4}, {2, 5}, false},
         {2, 3}},
        {{"not from two rows away", {{3, 2, 2}, {4, 3, 3}}, {3, 2}, {5, 3}, false}, {5, 3}},
        {{"not past a piece but a pawn", {{3, 4, 3}, {3, 5, 4}}, {3, 4}, {2, 5}, false}, {2, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move.what);
        SetUp();
        placePieces(c.move.pieces);
        // With row -1 the position keeps the value from the set-up, and the otherwise correct
        // capture has to be refused.
        if (c.passed.row >= 0)
            state.position.passedSquare = squareOf(c.passed.row, c.passed.col);
        // Cell by cell copy of the codes before the move; the checks after the place compare the
        // whole board with it, so a stray change in a far cell is found too.
        Board before;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                before(row, col) = state.board(row, col);
        tryMove(c.move.from, c.move.to);
        EXPECT_EQ(state.toRow, c.move.accepted ? c.move.to.row : c.move.from.row);
        EXPECT_EQ(state.pieceChosen, c.move.accepted);
        placeIt();
        // After the place the passed pawn is gone, its cell holds its own
        // shade, and the pawn stands behind it. A refusal changes nothing.
        const int passedRow = c.move.from.row, passedCol = c.move.to.col;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                // Two cells are emptied: the mover's source and the taken pawn's cell, which lies
                // on the mover's row and the target's column. For (3, 4) to (2, 5) these are (3,
                // 4) and (3, 5). Each must get its own shade, 0 or 1, as their colours differ.
                const bool taken =
                    c.move.accepted && ((row == passedRow && col == passedCol) ||
                                        (row == c.move.from.row && col == c.move.from.col));
                const bool reached =
                    c.move.accepted && row == c.move.to.row && col == c.move.to.col;
                // The target is tested first, then the emptied cells, and the rest must equal the
                // copy. After a refusal both flags are false, so all 64 cells are compared with
                // the copy.
                EXPECT_EQ(state.board(row, col), reached ? before(c.move.from.row, c.move.from.col)
                                                 : taken ? state.shadeGrid[row][col]
                                                         : before(row, col))
                    << row << ", " << col;
            }
    }
}

namespace {

// A home row: the king on column 4 and rooks in both corners, nothing else
// on the board but the other king; the castling rights of the king and
// rooks at home, less those an earlier move ended.
struct CastlingCase {
    // The counters at the end default to 0 and are only tested for being non-zero. They are filled
    // by position, so a trailing "0, 0, 1" means a move at the short corner and "0, 1" one at the
    // long corner.
    const char* what;
    const char* player;
    int toCol;
    std::vector<Piece> extra;
    bool accepted;
    std::vector<Piece> after;  // the home row after the place, where it matters
    // Earlier moves of the player's: of the king (or a castling), from or
    // onto the long corner, from or onto the short corner.
    int kingMoves = 0, cornerCol0Moves = 0, cornerCol7Moves = 0, castled = 0;
};

}  // namespace

TEST_F(Rules, CastlingNeedsItsRightsAndSquaresFreeOfAttackAndMovesTheRook)
{
    // The attackers are placed to hit a single square that matters. The knight on (5, 7) reaches
    // the landing square (7, 6), the pawn on (6, 3) attacks the king on (7, 4), and the rook on
    // (2, 5) looks down column 5. The rook on (3, 1) attacks (7, 1), which the rook crosses in
    // long castling but the king does not, so that move stands.
    const CastlingCase cases[] = {
        {"player 1 short", "1", 6, {}, true, {{7, 4, 0}, {7, 5, 9}, {7, 7, 1}}},
        {"player 1 long", "1", 2, {}, true, {{7, 0, 0}, {7, 1, 1}, {7, 3, 9}, {7, 4, 0}}},
        {"player 2 short", "2", 6, {}, true, {{0, 4, 1}, {0, 5, 8}, {0, 7, 0}}},
        {"player 2 long", "2", 2, {}, true, {{0, 0, 1}, {0, 3, 8}, {0, 4, 1}}},
        {"passed square attacked", "1", 6, {{2, 5, 8}}, false, {{7, 4, 11}, {7, 5, 1}, {7, 7, 9}}},
        {"landing square attacked", "1", 6, {{5, 7, 4}}, false, {{7, 5, 1}, {7, 6, 0}, {7, 7, 9}}},
        {"the king in check", "1", 6, {{6, 3, 2}}, false, {{7, 4, 11}, {7, 7, 9}}},
        {"long, only column 1 attacked", "1", 2, {{3, 1, 8}}, true, {{7, 3, 9}, {7, 0, 0}}},
        {"long, column 1 taken", "1", 2, {{7, 1, 5}}, false, {{7, 0, 9}, {7, 1, 5}}},
        {"short, own piece between", "1", 6, {{7, 5, 7}}, false, {{7, 5, 7}, {7, 7, 9}}},
        // Only the player's own rook in the corner will do; a refusal before
        // the walk writes nothing.
        {"other player's rook", "1", 6, {{7, 7, 8}}, false, {{7, 4, 11}, {7, 5, 1}, {7, 7, 8}}},
        {"no rook in the corner", "1", 6, {{7, 7, 1}}, false, {{7, 4, 11}, {7, 5, 1}, {7, 7, 1}}},
        {"player 2, other player's rook", "2", 2, {{0, 0, 9}}, false, {{0, 0, 9}, {0, 3, 0}}},
        {"after a king move", "1", 6, {}, false, {{7, 7, 9}}, 1},
        {"after a move from or onto the short corner", "1", 6, {}, false, {{7, 7, 9}}, 0, 0, 1},
        {"long after a move at the short corner", "1", 2, {}, true, {{7, 3, 9}}, 0, 0, 1},
        {"long after a move at the long corner", "1", 2, {}, false, {{7, 0, 9}}, 0, 1},
        {"castled before", "1", 6, {}, false, {{7, 7, 9}, {7, 5, 1}}, 0, 0, 0, 1},
        {"player 2 after a king move", "2", 2, {}, false, {{0, 0, 8}}, 1},
        {"player 2 after a move at the short corner", "2", 6, {}, false, {{0, 7, 8}}, 0, 0, 1},
        {"player 2 long after a move at the short corner", "2", 2, {}, true, {{0, 3, 8}}, 0, 0, 1},
        {"player 2 after a move at the long corner", "2", 2, {}, false, {{0, 0, 8}}, 0, 1},
    };
    for (const CastlingCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const bool player1 = std::string(c.player) == "1";
        const int h = player1 ? 7 : 0;
        const PieceCode king = player1 ? 11 : 10, rook = player1 ? 9 : 8;
        // 21 - king gives the other king's code, 10 for 11 and 11 for 10.
        place({{h, 4, king}, {h, 0, rook}, {h, 7, rook}, {7 - h, 3, 21 - king}});
        // Placed after the home row, so an extra piece replaces what stands there: {7, 7, 8} puts
        // the other player's rook in the corner and {7, 7, 1} empties it.
        placePieces(c.extra);
        state.currentPlayer = *playerNamed(c.player);
        namespace castling = chess::castling;
        const std::uint8_t longRight = player1 ? castling::whiteLong : castling::blackLong;
        const std::uint8_t shortRight = player1 ? castling::whiteShort : castling::blackShort;
        // A king move and an earlier castling both end both rights, while a move at a corner ends
        // only that corner's. The cast is there because ~ turns the byte into an int.
        if (c.kingMoves || c.castled)
            state.position.castlingRights &= static_cast<std::uint8_t>(~(longRight | shortRight));
        if (c.cornerCol0Moves)
            state.position.castlingRights &= static_cast<std::uint8_t>(~longRight);
        if (c.cornerCol7Moves)
            state.position.castlingRights &= static_cast<std::uint8_t>(~shortRight);
        // Castling is asked for as a plain king move of two columns, from column 4 to 6 or 2; the
        // rook is not mentioned and has to follow by itself in the place.
        tryMove({h, 4}, {h, c.toCol});
        EXPECT_EQ(state.toRow, h);
        EXPECT_EQ(state.toCol, c.accepted ? c.toCol : 4);
        EXPECT_EQ(state.messageText, c.accepted ? std::string(25, ' ') : youCant);
        placeIt();
        for (const Piece& p : c.after)
            EXPECT_EQ(state.board(p.row, p.col), p.code) << p.row << ", " << p.col;
        // After a refusal the target is expected to be empty, so a new refused case must not put a
        // piece on column 6 (short) or 2 (long) of the home row.
        EXPECT_EQ(state.board(h, c.toCol), c.accepted ? king : state.shadeGrid[h][c.toCol]);
        // Castling on one side ends the rights on both. The mask keeps the other player's rights
        // out of the comparison.
        EXPECT_EQ(state.position.castlingRights & (longRight | shortRight),
                  c.accepted ? 0 : state.beforeMove.castlingRights & (longRight | shortRight));
    }
}

TEST_F(Rules, CastlingNeedsTheOwnKingOnItsHomeSquare)
{
    // Each king moves from column 4 by two columns, as in castling, but on a row that is not its
    // own home row. The last case even has its own rook in line on (6, 7), so neither the columns
    // nor the rook may be enough.
    const struct {
        const char* what;
        std::vector<Piece> pieces;
        Square from, to;
    } cases[] = {
        // Player 1's king far from home, beside player 2's rook in a corner.
        {"player 1's king on row 0",
         {{0, 4, 11}, {0, 7, 8}, {7, 0, 10}, {7, 7, 9}},
         {0, 4},
         {0, 6}},
        {"player 2's king on row 7",
         {{7, 4, 10}, {7, 0, 9}, {0, 0, 8}, {0, 7, 11}},
         {7, 4},
         {7, 2}},
        {"player 1's king on row 6", {{6, 4, 11}, {6, 7, 9}, {0, 4, 10}}, {6, 4}, {6, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        place(c.pieces);
        const chess::Position before = state.position;
        tryMove(c.from, c.to);
        EXPECT_EQ(state.toCol, c.from.col);
        EXPECT_EQ(state.messageText, youCant);
        EXPECT_TRUE(state.position.squares == before.squares);
    }
}

TEST_F(Rules, AOneSquareKingStepOntoTheCastlingColumnIsNoCastling)
{
    const struct {
        // Both castling columns, 6 and 2, are entered from either side. Judging by the target
        // column alone would take these steps for castling and move a rook.
        int fromCol, toCol;
    } cases[] = {{5, 6}, {7, 6}, {3, 2}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromCol);
        SetUp();
        // The king comes last in the list, so for fromCol 7 it replaces the rook in that corner.
        place({{7, 0, 9}, {7, 7, 9}, {0, 4, 10}, {7, c.fromCol, 11}});
        tryMove({7, c.fromCol}, {7, c.toCol});
        EXPECT_EQ(state.toCol, c.toCol);  // the step stands
        placeIt();
        // The order of the tests matters: with the king starting on column 7 that corner must now
        // be an empty square, so the source is tested before the rook corners.
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(state.board(7, col), col == c.toCol         ? 11
                                           : col == c.fromCol     ? state.shadeGrid[7][col]
                                           : col == 0 || col == 7 ? 9
                                                                  : state.shadeGrid[7][col])
                << col;
    }
}

namespace {

// These tests feed a script of clicks to the whole game, where "left row col" chooses a piece and
// "right row col" moves it. They cover what the direct calls above leave out: the turns passing
// from player to player and the pictures drawn on the screen.
class Games : public testing::Test {
protected:
    // The screen shows the named square picture at (row, col).
    void expectSquarePicture(int row, int col, const std::string& name) const
    {
        // A file that cannot be opened reads as no bytes at all and fails the size check below,
        // with the picture's name in the report.
        std::ifstream in(data.path() / (name + ".PIC"), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // The pixels start at byte 11, one byte each, row by row: 11 + 20 * 20 = 411. Without this
        // check the indexing below could run past the end.
        ASSERT_GE(bytes.size(), 411u) << name;
        // Squares are 20 pixels wide and high, with the board's corner at x 131, y 20; square (7,
        // 5) therefore starts at x 231, y 160. The first differing pixel leaves the function, so a
        // wrong picture gives one failure and not 400.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(pixelAt(131 + 20 * col + x, 20 + 20 * row + y),
                          bytes[static_cast<std::size_t>(11 + 20 * y + x)])
                    << name << " at " << x << ", " << y;
    }

    // The list must hold eight codes, one for each column, as it is indexed without a check.
    static void expectRow(int row, std::vector<PieceCode> codes)
    {
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(state.board(row, col), codes[static_cast<std::size_t>(col)])
                << row << ", " << col;
    }

    DataDirectory data;
};

}  // namespace

TEST_F(Games, AnIllegalMoveIsRefusedOnScreen)
{
    // The result "waiting" says that the script was played to its end with the game still running;
    // otherwise the state is not worth checking and the test stops here.
    ASSERT_EQ(runGame("left 7 1\nright 5 1\n"), "waiting");  // a knight straight ahead
    EXPECT_EQ(state.board(7, 1), 5);
    EXPECT_EQ(state.board(5, 1), 1);
    EXPECT_EQ(state.currentPlayer, "1");
    EXPECT_EQ(textCells(2, 15, 25), youCant);
    // The writes of exactly one report, so in this run neither the start of the game nor the
    // choice of the knight adds any.
    EXPECT_EQ(recordedOplWrites().size(), 22u * 11);
}

TEST_F(Games, BothPlayersCastle)
{
    // The first moves clear columns 5 and 6 for player 1 and columns 1 to 3 for player 2. Player
    // 1's pawn step from (6, 0) only passes the turn, so that player 2 can castle long.
    ASSERT_EQ(runGame("left 6 4\nright 4 4\nleft 0 1\nright 2 2\n"
                      "left 7 6\nright 5 5\nleft 1 3\nright 2 3\n"
                      "left 7 5\nright 4 2\nleft 0 2\nright 2 4\n"
                      "left 7 4\nright 7 6\nleft 0 3\nright 1 3\n"
                      "left 6 0\nright 5 0\nleft 0 4\nright 0 2\n"),
              "waiting");
    // Only the castled side has changed along with the pieces that left: the king is on 6, the
    // rook on 5, and columns 4 and 7 show their shades, 0 and 1.
    expectRow(7, {9, 5, 7, 13, 0, 9, 11, 1});
    expectRow(0, {1, 0, 10, 8, 1, 6, 4, 8});
    EXPECT_EQ(state.position.castlingRights, 0);
    EXPECT_EQ(state.currentPlayer, "1");
    EXPECT_EQ(state.messageText, std::string(25, ' '));
    // The digits of a picture's name are the player and the shade beneath: "rook11" is player 1's
    // rook on a light square, "rook20" player 2's on a dark one.
    expectSquarePicture(7, 5, "rook11");
    expectSquarePicture(0, 3, "rook20");
}

TEST_F(Games, APawnReachingTheLastRowBecomesAQueen)
{
    // The pawn from (6, 7) takes on (3, 6), takes again on (1, 7) and then takes the knight on (0,
    // 6), so the promotion comes with a capture. Player 2's moves on column 0 stay out of its way.
    ASSERT_EQ(runGame("left 6 7\nright 4 7\nleft 1 6\nright 3 6\n"
                      "left 4 7\nright 3 6\nleft 1 0\nright 2 0\n"
                      "left 3 6\nright 2 6\nleft 2 0\nright 3 0\n"
                      "left 2 6\nright 1 7\nleft 3 0\nright 4 0\n"
                      "left 1 7\nright 0 6\n"),
              "waiting");
    EXPECT_EQ(state.board(0, 6), 13);
    EXPECT_EQ(state.board(1, 7), 1);
    EXPECT_EQ(state.currentPlayer, "2");
    expectSquarePicture(0, 6, "queen11");
}

TEST_F(Games, APawnIsTakenInPassing)
{
    // Player 1's pawn is on (3, 4) when player 2's goes from (1, 3) to (3, 3), past (2, 3). Here
    // the game itself has to note the passed square, which the table test above sets by hand.
    ASSERT_EQ(runGame("left 6 4\nright 4 4\nleft 1 0\nright 2 0\n"
                      "left 4 4\nright 3 4\nleft 1 3\nright 3 3\n"
                      "left 3 4\nright 2 3\n"),
              "waiting");
    EXPECT_EQ(state.board(2, 3), 3);
    EXPECT_EQ(state.board(3, 3), 1);
    EXPECT_EQ(state.board(3, 4), 0);
    EXPECT_EQ(state.currentPlayer, "2");
    // The taken pawn's square is neither the source nor the target of the move, so it has to be
    // redrawn separately; the board code alone would not show a pawn left on the screen.
    expectSquarePicture(3, 3, "wsq");
    expectSquarePicture(2, 3, "pawn10");
}
