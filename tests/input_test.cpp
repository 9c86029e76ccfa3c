// The input wait and the turn: choose and place, the drain that makes one
// click one event, the pointer-to-square mapping and the new-game key.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/startup.h"
#include "platform/headless/headless.h"
#include "platform/machine/screen_text.h"
#include "rules/board.h"
#include "support.h"

namespace {

using Kind = ScriptAction::Kind;

// Raw script actions, for what a person's click in a script never does.
ScriptAction at(std::int64_t ms, Kind kind, int x = 0, int y = 0, int buttons = 0)
{
    return {.atMilliseconds = ms, .kind = kind, .x = x, .y = y, .buttons = buttons, .text = {}};
}

std::string runActions(std::vector<ScriptAction> actions)
{
    headlessReset();
    headlessLoadScript(std::move(actions));
    try {
        runProgram();
    } catch (const HostStop&) {
        return "waiting";
    }
    return "ended";
}

// Driver x and y of the centre of board square (row, col).
int squareX(int col) { return 2 * (131 + 20 * col + 10); }
int squareY(int row) { return 20 + 20 * row + 10; }

const std::string blankMessage(25, ' ');

class Turns : public testing::Test {
protected:
    DataDirectory data;
};

}  // namespace

TEST_F(Turns, ChooseAndPlaceMovesThePieceAndPassesTheTurn)
{
    ASSERT_EQ(runGame("left 6 4\nright 4 4\n"), "waiting");
    EXPECT_EQ(state.board(4, 4), 3);
    EXPECT_EQ(state.board(6, 4), 1);  // the light square's shade
    EXPECT_EQ(state.currentPlayer, "2");
    EXPECT_EQ(state.chosenName, "        ");
    const auto text = screenTextRows();
    EXPECT_EQ(text[1].substr(1, 10), "Left click");
    EXPECT_EQ(text[2].substr(1, 10), " to choose");
    EXPECT_EQ(text[4].substr(1, 11), "Right click");
    EXPECT_EQ(text[5].substr(1, 9), " to place");
    EXPECT_EQ(text[9].substr(1, 10), " Player  2");
    EXPECT_EQ(text[15].substr(7, 2), "YM");
    EXPECT_EQ(text[21].substr(2, 5), "Chess");
    EXPECT_EQ(text[23].substr(18, 18), "Hit Esc to give up");

    ASSERT_EQ(runGame("left 6 4\nright 4 4\nleft 1 3\nright 3 3\nleft 4 4\nright 3 3\n"),
              "waiting");
    EXPECT_EQ(state.board(3, 3), 3);  // player 1 took player 2's pawn
    EXPECT_EQ(state.board(4, 4), 1);
    EXPECT_EQ(state.currentPlayer, "2");
}

TEST_F(Turns, WhatTheTurnControllerMovesAndWhatItLeaves)
{
    const struct {
        const char* what;
        const char* script;
        PieceCode at44, at64;
        const char* player;
    } cases[] = {
        {"a right click with nothing chosen", "right 4 4\n", 1, 3, "1"},
        {"the opponent's piece cannot be chosen", "left 1 4\nright 3 4\n", 1, 3, "1"},
        {"an empty square chosen places nothing", "left 6 4\nleft 5 4\nright 4 4\n", 1, 3, "1"},
        {"player 2 cannot move after player 1 without a choose", "left 6 4\nright 4 4\nright 3 4\n",
         3, 1, "2"},
        {"both buttons neither choose nor place", "both 6 4\nright 4 4\n", 1, 3, "1"},
        {"the second choose counts", "left 6 3\nleft 6 4\nright 4 4\n", 3, 1, "2"},
        {"a left click off the board leaves the choice as it stands",
         "left 6 4\nleftxy 20 100\nright 4 4\n", 3, 1, "2"},
        {"a right click off the board places nothing", "left 6 4\nrightxy 300 100\n", 1, 3, "1"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(runGame(c.script), "waiting") << c.what;
        EXPECT_EQ(state.board(4, 4), c.at44) << c.what;
        EXPECT_EQ(state.board(6, 4), c.at64) << c.what;
        EXPECT_EQ(state.currentPlayer, c.player) << c.what;
    }
}

// The move is always the chosen piece's, from the square where it was
// chosen: clicks between the choose and the place change nothing, and a
// right click without an own piece chosen is refused, silently, before any
// rule runs.
TEST_F(Turns, APlaceMovesTheChosenPieceFromItsChosenSquareOrIsRefused)
{
    const struct {
        const char* what;
        const char* script;
        std::vector<Piece> moved;  // cells that differ from the start position
        const char* player;
        bool shown;  // "You can't do that!" on the message line
    } cases[] = {
        {"an opponent's piece left-clicked between",
         "left 6 4\nleft 1 3\nright 2 3\n",
         {},
         "1",
         true},
        {"an opponent's piece between, then a legal target",
         "left 6 4\nleft 1 3\nright 4 4\n",
         {{6, 4, 1}, {4, 4, 3}},
         "2",
         false},
        {"a click off the board and a key between",
         "left 6 4\nleft 1 3\nleftxy 20 100\nkey x\nmove 30 30\nright 4 4\n",
         {{6, 4, 1}, {4, 4, 3}},
         "2",
         false},
        {"both buttons between: no rook onto its own pawn",
         "left 7 0\nboth 2 4\nright 6 0\n",
         {},
         "1",
         true},
        {"both buttons between: no pawn takes the king",
         "left 6 2\nboth 4 7\nright 0 4\n",
         {},
         "1",
         true},
        // Refused silently: the player to move has no piece chosen.
        {"nothing chosen", "right 5 4\n", {}, "1", false},
        {"an empty square chosen", "left 6 4\nleft 5 4\nright 4 4\n", {}, "1", false},
        {"the choice used up by the last move",
         "left 6 4\nright 4 4\nright 3 4\n",
         {{6, 4, 1}, {4, 4, 3}},
         "2",
         false},
        {"the choice cleared by a refusal",
         "left 6 4\nright 3 4\nmove 50 50\nright 4 4\n",
         {},
         "1",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(runGame(c.script), "waiting");
        Board expected;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                expected(row, col) = state.startGrid[row][col];
        for (const Piece& p : c.moved)
            expected(p.row, p.col) = p.code;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                ASSERT_EQ(state.board(row, col), expected(row, col)) << row << ", " << col;
        EXPECT_EQ(state.currentPlayer, c.player);
        EXPECT_EQ(state.messageText, c.shown ? "   You can't do that!    " : blankMessage);
    }
}

TEST_F(Turns, TheNewGameKeyInEitherCaseAlsoBetweenAChooseAndAPlace)
{
    for (const char* key : {"n", "N"}) {
        ASSERT_EQ(
            runGame(std::string("left 6 4\nright 4 4\nleft 1 4\nmove 10 10\nkey ") + key + "\n"),
            "waiting");
        EXPECT_EQ(state.board(4, 4), 1) << key;
        EXPECT_EQ(state.board(6, 4), 3) << key;
        EXPECT_EQ(state.board(1, 4), 2) << key;
        EXPECT_EQ(state.currentPlayer, "1") << key;
        EXPECT_FALSE(state.pieceChosen) << key;
        EXPECT_EQ(state.position.castlingRights, chess::castling::all) << key;
    }
}

TEST_F(Turns, KingMovesAndMovesFromTheRookCornersEndCastling)
{
    // Pawns out of the way, then the rooks and kings step.
    ASSERT_EQ(runGame("left 6 7\nright 4 7\nleft 1 0\nright 3 0\n"
                      "left 7 7\nright 5 7\nleft 0 0\nright 2 0\n"
                      "left 5 7\nright 5 3\nleft 1 4\nright 2 4\n"
                      "left 5 3\nright 5 1\nleft 0 4\nright 1 4\n"),
              "waiting");
    // Player 1's rook left (7, 7), player 2's left (0, 0) and player 2's king
    // stepped: only player 1's long castling is left.
    EXPECT_EQ(state.position.castlingRights, chess::castling::whiteLong);
    EXPECT_EQ(state.board(5, 1), 9);
}

TEST_F(Turns, OneClickIsOneEvent)
{
    const int x = squareX(4), y6 = squareY(6), y4 = squareY(4);
    // Held for two seconds over the target: placed once. A second event on
    // the same square would be refused there as a move onto itself.
    runActions({at(0, Kind::pointer, x, y6), at(20, Kind::buttons, 0, 0, 1), at(120, Kind::buttons),
                at(140, Kind::pointer, x, y4), at(160, Kind::buttons, 0, 0, 2),
                at(2160, Kind::buttons)});
    EXPECT_EQ(state.board(4, 4), 3);
    EXPECT_EQ(state.messageText, blankMessage);

    // A second press at exactly the same spot is swallowed by the drain.
    runActions({at(0, Kind::pointer, x, y6), at(20, Kind::buttons, 0, 0, 1), at(120, Kind::buttons),
                at(200, Kind::buttons, 0, 0, 2), at(300, Kind::buttons)});
    EXPECT_EQ(state.messageText, blankMessage);
    EXPECT_TRUE(state.pieceChosen);

    // After a move of the pointer the same press counts: a move onto itself.
    runActions({at(0, Kind::pointer, x, y6), at(20, Kind::buttons, 0, 0, 1), at(120, Kind::buttons),
                at(150, Kind::pointer, x + 1, y6), at(200, Kind::buttons, 0, 0, 2),
                at(300, Kind::buttons)});
    EXPECT_EQ(state.messageText, "   You can't do that!    ");
    EXPECT_FALSE(state.pieceChosen);

    // A key typed before the pointer moves is thrown away.
    ASSERT_EQ(runGame("left 6 4\nright 4 4\nkey n\n"), "waiting");
    EXPECT_EQ(state.board(4, 4), 3);

    // A tap shorter than one poll still counts.
    runActions(
        {at(0, Kind::pointer, x, y6), at(20, Kind::buttons, 0, 0, 1), at(20, Kind::buttons)});
    EXPECT_TRUE(state.pieceChosen);
    EXPECT_EQ(state.chosenPiece, 3);
}

TEST_F(Turns, ThePointerIsMappedOntoTheBoardsSquares)
{
    const struct {
        int driverX, y;
        int row, col;  // -1: off the board, the square stays (2, 2)
    } cases[] = {
        {262, 100, 4, 0},   {263, 100, 4, 0},  {260, 100, -1, -1}, {581, 100, 4, 7},
        {582, 100, -1, -1}, {400, 19, -1, -1}, {400, 20, 0, 3},    {400, 179, 7, 3},
        {400, 180, -1, -1}, {301, 39, 0, 0},   {302, 40, 1, 1},
    };
    for (const auto& c : cases) {
        runActions({at(0, Kind::pointer, squareX(2), squareY(2)), at(20, Kind::buttons, 0, 0, 3),
                    at(120, Kind::buttons), at(200, Kind::pointer, c.driverX, c.y),
                    at(220, Kind::buttons, 0, 0, 3), at(320, Kind::buttons)});
        const int row = c.row < 0 ? 2 : c.row, col = c.col < 0 ? 2 : c.col;
        EXPECT_EQ(state.toRow, row) << c.driverX << ", " << c.y;
        EXPECT_EQ(state.toCol, col) << c.driverX << ", " << c.y;
    }
}

TEST_F(Turns, AKeyEndsTheWaitAndTheSquareFollowsThePointer)
{
    for (const char* key : {"X", "up", "f10"}) {
        ASSERT_EQ(runGame(std::string("move 250 80\nkey ") + key + "\n"), "waiting");
        EXPECT_EQ(state.toRow, 3) << key;
        EXPECT_EQ(state.toCol, 5) << key;
    }
    ASSERT_EQ(runGame("move 250 80\n"), "waiting");
    EXPECT_EQ(state.toRow, 0);  // a move alone is no event
}
