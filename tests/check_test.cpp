// Check detection: which pieces attack a king's square, the check notice and
// its alarm, the take-back of a move that leaves the mover's king attacked,
// and the order of the king scan.
#include <gtest/gtest.h>

#include <initializer_list>

#include "display/pictures.h"
#include "game/game_state.h"
#include "game/turn_controller.h"
#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_text.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/check.h"
#include "rules/move_validation.h"
#include "support.h"

namespace {

// 25 characters with its padding, the width that textCells(2, 15, 25) reads back, so the whole
// message field is compared.
const std::string youCant = "   You can't do that!    ";
// Tones times register writes a tone, since fmTone makes 11. The alarm has three runs of 255, 215,
// 175 (9 tones), a fall from 255 to 80 in steps of 35 (6) and a closing 0, so 16. The refusal
// rises from 15 to 215 in steps of 10 (21 tones) and closes with 0, so 22.
constexpr std::size_t alarmWrites = 16 * 11, refusalWrites = 22 * 11;

// The five cells at row 24, column 5, where checkShownFor also prints; five blanks mean no notice.
std::string notice() { return textCells(24, 5, 5); }

// An empty board (light where row + column is even) in play on the screen.
class Check : public testing::Test {
protected:
    // Tests that loop over cases call this again for each one, so that pieces, notice and recorded
    // FM writes don't carry over from the case before.
    void SetUp() override { setUpEmptyBoard(); }

    // Adds to what already stands on the board, so a test may call it twice to build up one
    // position.
    static void place(const std::vector<Piece>& pieces) { placePieces(pieces); }

    // Whether the chess core finds the square attacked by the other side of `owner`.
    static bool attacked(int row, int col, const char* owner)
    {
        // `owner` must be "1" or "2": the result of playerNamed is dereferenced here, and the
        // empty name stands for no player.
        return chess::attacked(state.position, squareOf(row, col),
                               colorOf(otherPlayer(*playerNamed(owner))));
    }

    // The player to move chooses the piece on the source and right-clicks
    // the target: the validation, then the turn controller's place.
    static void play(int fromRow, int fromCol, int toRow, int toCol)
    {
        // The piece is read from the board, so it must already stand on the source square.
        state.chosenPiece = state.board(fromRow, fromCol);
        state.chosenOwner = state.currentPlayer;
        state.pieceChosen = true;
        state.chosenRow = fromRow;
        state.chosenCol = fromCol;
        state.fromRow = fromRow;
        state.fromCol = fromCol;
        state.toRow = toRow;
        state.toCol = toCol;
        state.buttonCode = 2;
        state.command = Command::none;
        // Validation comes first, as the turn controller acts on its outcome. The kings are not
        // scanned here: after play() an illegal move still stands with the turn passed, and the
        // test calls scanKings() itself to have it taken back.
        validateMove();
        turnController();
    }

    // Check on record for a player, its notice on the screen.
    static void checkShownFor(const char* player)
    {
        // Sets the record and paints the notice directly, without scanKings(), so no alarm is
        // recorded and a test's count of FM writes starts from nothing.
        state.playerInCheck = playerNamed(player);
        setTextColour(64);
        moveTextCursor(24, 5);
        printText("Check", false);
    }

    DataDirectory data;
};

}  // namespace

// Asks the chess core alone, with no scan and no move. Even piece codes from 2 to 12 belong to
// player 2 and odd ones from 3 to 13 to player 1, so {4, 6, 8} is player 2's rook and {4, 6, 9}
// player 1's.
TEST_F(Check, WhichPiecesAttackAKingsSquare)
{
    // The king under test stands on the first square of each case.
    struct Case {
        std::string what;
        // The king must come first: the loop takes its square and its side from front().
        std::vector<Piece> pieces;
        bool attacked;
    };
    std::vector<Case> cases = {
        {"player 1 pawn below left of king 2", {{2, 4, 10}, {3, 3, 3}}, true},
        {"player 1 pawn below right of king 2", {{2, 4, 10}, {3, 5, 3}}, true},
        {"player 1 pawn above king 2", {{2, 4, 10}, {1, 3, 3}}, false},
        {"player 1 pawn straight below king 2", {{2, 4, 10}, {3, 4, 3}}, false},
        {"player 2 pawn above left of king 1", {{5, 4, 11}, {4, 3, 2}}, true},
        {"player 2 pawn above right of king 1", {{5, 4, 11}, {4, 5, 2}}, true},
        {"player 2 pawn below king 1", {{5, 4, 11}, {6, 3, 2}}, false},
        {"own pawn beside king 1", {{5, 4, 11}, {4, 3, 3}}, false},
        {"own knight", {{3, 3, 10}, {4, 5, 4}}, false},
        {"knight two cells aslant", {{3, 3, 10}, {5, 5, 5}}, false},
        {"rook over a dark cell", {{4, 4, 11}, {4, 6, 8}}, true},
        {"rook over a light cell", {{4, 3, 11}, {4, 5, 8}}, true},
        {"rook behind a piece of the other side", {{4, 4, 11}, {4, 7, 8}, {4, 5, 2}}, false},
        {"rook behind a piece of the king's side", {{4, 4, 11}, {4, 7, 8}, {4, 5, 5}}, false},
        {"rook seven cells up the column", {{7, 0, 11}, {0, 0, 8}}, true},
        {"queen seven cells down the column", {{0, 4, 10}, {7, 4, 13}}, true},
        {"queen along a row", {{3, 0, 10}, {3, 6, 13}}, true},
        {"bishop over a light cell", {{4, 4, 11}, {2, 2, 6}}, true},
        {"bishop behind a pawn", {{4, 4, 11}, {2, 2, 6}, {3, 3, 3}}, false},
        {"queen corner to corner", {{0, 0, 10}, {7, 7, 13}}, true},
        {"queen up the other diagonal", {{7, 0, 11}, {0, 7, 12}}, true},
        {"rook on a diagonal", {{4, 4, 11}, {2, 2, 8}}, false},
        {"bishop on a row", {{4, 4, 11}, {4, 1, 6}}, false},
        {"own rook", {{4, 4, 11}, {4, 6, 9}}, false},
        {"the other king beside", {{4, 4, 11}, {3, 4, 10}}, true},
        {"the other king aslant", {{4, 4, 10}, {5, 5, 11}}, true},
        {"the other king two cells off", {{4, 4, 11}, {2, 4, 10}}, false},
        {"a corner king alone, its lines run off the board", {{0, 0, 10}}, false},
    };
    // From the king on (3, 3) these reach rows and columns 1 to 5, so all eight knights stand on
    // the board.
    const int knightSteps[8][2] = {{1, -2},  {1, 2},  {-1, -2}, {-1, 2},
                                   {-2, -1}, {2, -1}, {-2, 1},  {2, 1}};
    for (const auto& [dr, dc] : knightSteps)
        cases.push_back({"knight " + std::to_string(dr) + ", " + std::to_string(dc),
                         {{3, 3, 10}, {3 + dr, 3 + dc, 5}},
                         true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh board the pieces of earlier cases would remain and could attack or
        // shield this king.
        SetUp();
        placePieces(c.pieces);
        const Piece king = c.pieces.front();
        EXPECT_EQ(attacked(king.row, king.col, king.code == 11 ? "1" : "2"), c.attacked);
    }
}

// Compares the check on record before the scan with the one found by it. Only a change to a new
// player in check paints the notice and sounds the alarm; a check already on record leaves both
// alone.
TEST_F(Check, CheckIsAnnouncedOnceWithTheAlarmAndErasedWhenItEnds)
{
    const struct {
        const char* what;
        // Player names, with "" for no check on record.
        const char* before;
        bool attacked;
        const char* after;
        const char* shown;
        std::size_t writes;
    } cases[] = {
        {"a new check", "", true, "2", "Check", alarmWrites},
        {"the check already on record", "2", true, "2", "zzzzz", 0},
        {"a check answered by a check is announced anew", "1", true, "2", "Check", alarmWrites},
        {"no attack erases the notice", "2", false, "", "     ", 0},
        {"no attack and nothing on record", "", false, "", "     ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        place({{0, 4, 10}, {7, 0, 11}});
        // The rook on (4, 4) looks up the open column 4 at player 2's king on (0, 4).
        if (c.attacked)
            place({{4, 4, 9}});
        // The attacked king must belong to the player to move; were it player 1's turn, the scan
        // would treat the position as a move to take back.
        state.currentPlayer = Player::two;
        state.chosenPiece = 9;
        // The alarm sounds only while a piece is chosen; without this the expected count of writes
        // would be 0 in each case.
        state.pieceChosen = true;
        state.playerInCheck = playerNamed(c.before);
        moveTextCursor(24, 5);
        // A filler that tells the three outcomes apart: still "zzzzz" if the scan left the cells
        // alone, "Check" if it painted them, blanks if it erased them.
        printText("zzzzz", false);
        scanKings();
        EXPECT_EQ(inCheckText(), c.after);
        EXPECT_EQ(notice(), c.shown);
        if (std::string(c.shown) == "Check") {
            EXPECT_EQ(textCellColour(24, 5), 64);
        }
        EXPECT_EQ(recordedOplWrites().size(), c.writes);
        EXPECT_EQ(state.currentPlayer, "2");
        EXPECT_EQ(textCells(10, 2, 10), " Player  2");  // the scan ends with the status panel
    }
}

TEST_F(Check, AMoveThatLeavesTheOwnKingAttackedIsTakenBack)
{
    // The bishop on row 6, column 4 shields its king from the rook.
    place({{7, 4, 11}, {6, 4, 7}, {2, 4, 8}, {0, 0, 10}});
    // Leaving column 4 opens the line from the rook on (2, 4) to the king on (7, 4).
    play(6, 4, 5, 3);
    ASSERT_EQ(state.board(5, 3), 7);  // placed, and the turn passed
    ASSERT_EQ(state.currentPlayer, "2");
    scanKings();
    EXPECT_EQ(state.board(6, 4), 7);
    // An empty light square holds 1, and 5 + 3 is even.
    EXPECT_EQ(state.board(5, 3), 1);
    EXPECT_EQ(state.currentPlayer, "1");
    EXPECT_EQ(state.messageText, youCant);
    EXPECT_EQ(textCells(2, 15, 25), youCant);
    EXPECT_FALSE(state.pieceChosen);
    EXPECT_EQ(state.chosenName, "        ");
    EXPECT_EQ(inCheckText(), "");
    EXPECT_EQ(notice(), "     ");
    // Only the refusal is heard: the king was attacked when the scan ran, but a move taken back
    // raises no alarm.
    EXPECT_EQ(recordedOplWrites().size(), refusalWrites);
    EXPECT_EQ(textCells(10, 2, 10), " Player  1");
}

TEST_F(Check, TheTakeBackRestoresEverythingTheMoveChangedAndRedrawsTheBoard)
{
    // Taking in passing empties row 3 between player 1's king and the rook;
    // player 2's pawn has just made its double step.
    place({{3, 0, 11}, {3, 3, 2}, {3, 4, 3}, {3, 7, 8}, {0, 7, 10}});
    // The pieces were placed by hand, so the square the pawn passed over has to be set too, or
    // taking in passing would not be allowed.
    state.position.passedSquare = squareOf(2, 3);
    // Kept whole, so that the comparison also covers what the board doesn't show, such as the
    // passed square.
    const chess::Position before = state.position;
    drawBoard();
    const auto screenBefore = screen.pixels;
    play(3, 4, 2, 3);
    // The captured pawn stood beside the target, not on it, so the take-back has to refill a third
    // square.
    ASSERT_EQ(state.board(3, 3), 1);
    ASSERT_EQ(state.board(2, 3), 3);
    scanKings();
    EXPECT_EQ(state.currentPlayer, "1");
    EXPECT_EQ(chess::fenOf(state.position), chess::fenOf(before));
    EXPECT_TRUE(state.position == before);
    EXPECT_EQ(state.chosenPiece, 3);
    EXPECT_EQ(state.messageText, youCant);
    // Every square is drawn as it is again at once.
    for (int y = 20; y < 180; ++y)
        for (int x = 131; x < 291; ++x)
            ASSERT_EQ(pixelAt(x, y), screenBefore[static_cast<std::size_t>(y * 320 + x)])
                << x << ", " << y;
}

TEST_F(Check, AKingMoveTakenBackKeepsItsCastling)
{
    // King and one rook on their home squares leave player 1 short castling only. The rook on (2,
    // 3) attacks the king's target (7, 3) down the open column.
    place({{7, 4, 11}, {7, 7, 9}, {2, 3, 8}, {0, 0, 10}});
    play(7, 4, 7, 3);
    // Placing the king's move has already dropped the right, so the check after the scan proves it
    // was put back and not merely left.
    ASSERT_EQ(state.position.castlingRights, 0);
    scanKings();
    EXPECT_EQ(state.board(7, 4), 11);
    EXPECT_EQ(state.position.castlingRights, chess::castling::whiteShort);
}

TEST_F(Check, ATakenBackMoveOfTheCheckedPlayerKeepsTheCheckShownWithoutAnAlarm)
{
    // The checked player moves a knight instead, whichever king the scan
    // meets first: the move is taken back, the check stays on record and on
    // the screen, and no alarm sounds, then or on the next pass.
    const struct {
        const char* player;
        // The knight that moves comes last, as its code is read from back() below.
        std::vector<Piece> pieces;
        Square from, to;
    } cases[] = {
        {"2", {{0, 4, 10}, {4, 4, 9}, {7, 0, 11}, {0, 6, 4}}, {0, 6}, {2, 5}},
        {"1", {{0, 0, 10}, {2, 4, 8}, {7, 4, 11}, {7, 1, 5}}, {7, 1}, {5, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        SetUp();
        place(c.pieces);
        state.currentPlayer = *playerNamed(c.player);
        checkShownFor(c.player);
        play(c.from.row, c.from.col, c.to.row, c.to.col);
        // The wrong answer was placed and the turn passed; otherwise the scan would have nothing
        // to take back.
        ASSERT_NE(state.currentPlayer, c.player);
        // The second pass has no move to undo, so the count must stay at one refusal: 22 * 11 =
        // 242 writes.
        for (int pass = 0; pass < 2; ++pass) {
            scanKings();
            EXPECT_EQ(state.currentPlayer, c.player);
            EXPECT_EQ(state.board(c.from.row, c.from.col), c.pieces.back().code);
            EXPECT_EQ(inCheckText(), c.player);
            EXPECT_EQ(notice(), "Check");
            EXPECT_EQ(textCellColour(24, 5), 64);
            EXPECT_EQ(recordedOplWrites().size(), refusalWrites);
        }
    }
}

// The bishop on (6, 4) shields its king from the rook on (2, 4). From (3, 1) it attacks the king
// on (0, 4) through (2, 2) and (1, 3), yet leaving column 4 exposes its own king, which decides
// the outcome.
TEST_F(Check, AMoveThatChecksButIsTakenBackAnnouncesNothing)
{
    // Player 2's king comes first in the scan. Player 1 moves a pinned bishop
    // to give check, or steps the king beside the other king: the move is
    // taken back, and neither player is in check.
    const struct {
        const char* what;
        std::vector<Piece> pieces;
        Square from, to;
    } cases[] = {
        {"a pinned bishop gives check",
         {{0, 4, 10}, {2, 4, 8}, {6, 4, 7}, {7, 4, 11}},
         {6, 4},
         {3, 1}},
        {"the king beside the other king", {{1, 4, 10}, {3, 3, 11}}, {3, 3}, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        place(c.pieces);
        // Shows that the position starts without a check, so what is seen afterwards comes from
        // the move.
        scanKings();
        ASSERT_EQ(inCheckText(), "");
        play(c.from.row, c.from.col, c.to.row, c.to.col);
        scanKings();
        EXPECT_EQ(state.currentPlayer, "1");
        EXPECT_EQ(state.board(c.from.row, c.from.col), state.chosenPiece);
        // shadeGrid gives the code of the bare square, light or dark, so one line serves both
        // targets.
        EXPECT_EQ(state.board(c.to.row, c.to.col), state.shadeGrid[c.to.row][c.to.col]);
        EXPECT_EQ(inCheckText(), "");
        EXPECT_EQ(notice(), "     ");
        EXPECT_EQ(state.messageText, youCant);
        EXPECT_EQ(recordedOplWrites().size(), refusalWrites);
    }
}

// With the rook on column 4 the king is in check at once, and the step to (6, 4) stays on that
// column: one alarm and one refusal, 176 + 242 = 418 writes. With the rook on column 5 the king
// starts safe and steps into its line: the refusal alone.
TEST_F(Check, AKingMovedOntoAnAttackedSquareIsTakenBackWithoutASecondAlarm)
{
    const struct {
        const char* what;
        int toCol, rookCol;
        const char* inCheck;
        std::size_t writes;
    } cases[] = {
        {"out of check into check", 4, 4, "1", alarmWrites + refusalWrites},
        {"from a safe square", 5, 5, "", refusalWrites},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        place({{0, 0, 10}, {2, c.rookCol, 8}, {7, 4, 11}});
        state.chosenPiece = 11;
        // Set before the first scan, so that its alarm is audible and counted.
        state.pieceChosen = true;
        scanKings();
        play(7, 4, 6, c.toCol);
        ASSERT_EQ(state.board(6, c.toCol), 11);
        scanKings();
        EXPECT_EQ(state.board(7, 4), 11);
        EXPECT_EQ(state.board(6, c.toCol), state.shadeGrid[6][c.toCol]);
        EXPECT_EQ(state.currentPlayer, "1");
        EXPECT_EQ(inCheckText(), c.inCheck);
        // The first character of "" is the terminating zero, so an empty name selects the blanks.
        EXPECT_EQ(notice(), *c.inCheck ? "Check" : "     ");
        EXPECT_EQ(recordedOplWrites().size(), c.writes);
    }
}

namespace {

// For games played from the opening position by a script of clicks, with nothing placed by hand.
class CheckInPlay : public testing::Test {
protected:
    DataDirectory data;
};

}  // namespace

TEST_F(CheckInPlay, ACheckIsAnnouncedAnsweredAndItsWrongAnswerTakenBack)
{
    // Each pair of lines chooses a piece and places it, by row and column. The pawns leaving (6,
    // 4) and (1, 5) open the diagonals that take the queen from (7, 3) to (3, 7) and let her
    // attack the king on (0, 4).
    const std::string check = "left 6 4\nright 4 4\nleft 1 5\nright 3 5\nleft 7 3\nright 3 7\n";
    // The pawn step to (2, 0) does nothing about the queen's diagonal, so it is refused and player
    // 2 stays to move.
    const std::string ignored = check + "left 1 0\nright 2 0\n";
    // The pawn on (2, 6) stands between the queen and the king. It can be played only because the
    // refused move gave the turn back.
    const std::string answered = ignored + "left 1 6\nright 2 6\n";
    const struct {
        const char* what;
        std::string script;
        const char* inCheck;
        const char* player;
        std::size_t writes;
    } cases[] = {
        {"the queen gives check", check, "2", "2", alarmWrites},
        {"a move that ignores it is taken back", ignored, "2", "2", alarmWrites + refusalWrites},
        {"a pawn between answers it", answered, "", "1", alarmWrites + refusalWrites},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each run plays its script from the beginning, so the counts of writes are for the whole
        // script and not added up over the cases.
        ASSERT_EQ(runGame(c.script), "waiting");
        EXPECT_EQ(inCheckText(), c.inCheck);
        EXPECT_EQ(notice(), *c.inCheck ? "Check" : "     ");
        EXPECT_EQ(state.currentPlayer, c.player);
        EXPECT_EQ(recordedOplWrites().size(), c.writes);
        EXPECT_EQ(state.board(3, 7), 13);
    }
    // The loop ended on the answered check, so the refused move is played once more to look at its
    // board and screen.
    ASSERT_EQ(runGame(ignored), "waiting");
    EXPECT_EQ(state.board(1, 0), 2);
    EXPECT_EQ(state.board(2, 0), 1);
    EXPECT_EQ(textCells(2, 15, 25), youCant);
    // The refusal message and the notice are on the screen together, and the notice keeps its
    // colour.
    EXPECT_EQ(textCellColour(24, 5), 64);
}
