// Click sequences around the choice and the start of a game, each with what
// the player should then see and hear: the board, the player to move, the
// choice, the message line, the check notice and the tones.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/machine/control.h"
#include "platform/program.h"
#include "rules/board.h"
#include "support.h"

namespace {

const std::string youCant = "   You can't do that!    ", blank(25, ' ');
constexpr std::size_t refusalWrites = 22 * 11;

// A setup file with the given pieces on otherwise empty squares (light where
// row + column is even).
std::string setupWith(const std::vector<Piece>& pieces)
{
    Grid8 start{};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            start[row][col] = (row + col) % 2 == 0 ? 1 : 0;
    for (const Piece& p : pieces)
        start[p.row][p.col] = p.code;
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "\"name " + std::to_string(i) + "\",";
    text += "\r\n";
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            text += std::to_string((row + col) % 2 == 0 ? 1 : 0) + (col == 7 ? "\r\n" : ",");
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const std::string v = std::to_string(start[row][col]);
            text += v + "," + v + (col == 7 ? "\r\n" : ",");
        }
    return text;
}

struct Sequence {
    const char* name;
    std::string setup;  // "" for the game's own setup file
    const char* script;
    const char* ended;         // "waiting", or the fatal message
    std::vector<Piece> moved;  // cells that differ from the start afterwards
    const char* player;        // to move afterwards
    bool chosen;               // a piece still chosen
    std::string message;       // what the message line said while the program waited
    const char* notice;        // text row 24, column 5
    std::size_t toneWrites;    // FM register writes of the tones
};

}  // namespace

TEST(Choice, ClickSequencesAroundTheChoiceAndTheStartEndAsAPlayerExpects)
{
    const std::string checkedStart = setupWith({{7, 4, 11}, {3, 4, 8}, {0, 0, 10}});
    // clang-format off
    const Sequence sequences[] = {
        // A left click off the board chooses nothing: the pawn chosen on e2
        // stays chosen, and its move to d4 is refused.
        {"A: a both-click between", "", "left 6 4\nboth 6 3\nleftxy 40 60\nright 4 3\n",
         "waiting", {}, "1", false, youCant, "     ", refusalWrites},
        {"A2: a key with the pointer on d2 between", "",
         "left 6 4\nmove 201 150\nkey x\nleftxy 40 60\nright 4 3\n",
         "waiting", {}, "1", false, youCant, "     ", refusalWrites},
        // After a refusal nothing is chosen until a left click on the board.
        {"B: an off-board click after a refusal", "",
         "left 6 4\nright 3 4\nleftxy 40 60\nright 4 4\n",
         "waiting", {}, "1", false, youCant, "     ", refusalWrites},
        // Keys and clicks off the board leave the choice: e2-e4 is played.
        {"C: a key and an off-board click between", "",
         "left 6 4\nmove 141 110\nkey x\nleftxy 40 60\nright 4 4\n",
         "waiting", {{6, 4, 1}, {4, 4, 3}}, "2", true, blank, "     ", 0},
        // A right click with nothing chosen is refused without a word or a tone.
        {"D: a right click with nothing chosen", "", "right 4 4\n",
         "waiting", {}, "1", false, blank, "     ", 0},
        // A new game announces the check its start holds (without the alarm:
        // nothing is chosen).
        {"E: a new game from a start in check", checkedStart, "move 10 10\nkey n\nmove 20 20\n",
         "waiting", {}, "1", false, blank, "Check", 0},
        // A start from which no game could go on is refused.
        {"F: player 2 in check with player 1 to move",
         setupWith({{7, 7, 11}, {7, 4, 9}, {0, 4, 10}}), "",
         "Unplayable start position, player 2's king is in check at the start, with player 1 "
         "to move: chessdat.dat", {}, "", false, "", "", 0},
        {"F2: no king of player 1", setupWith({{0, 4, 10}}), "",
         "Unplayable start position, the start has 0 kings of player 1 and 1 of player 2, not "
         "one each: chessdat.dat", {}, "", false, "", "", 0},
        {"F3: a code outside 0..13", setupWith({{7, 4, 11}, {0, 4, 10}, {4, 4, 14}}), "",
         "Unplayable start position, the start value 14 of row 4, column 4 is no square or "
         "piece (0 to 13): chessdat.dat", {}, "", false, "", "", 0},
    };
    // clang-format on
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        DataDirectory data;
        if (!s.setup.empty())
            data.write("chessdat.dat", s.setup);
        // The message line fades by the clock; what it said is kept here.
        std::string message = blank;
        headlessReset();
        headlessOnPointerPoll([&] {
            if (state.messageText != blank)
                message = state.messageText;
        });
        headlessLoadScript(parseInputScript(s.script));
        ASSERT_EQ(fatalMessageOf([] {
                      try {
                          runProgram();
                      } catch (const HostStop&) {
                      }
                  }),
                  std::string(s.ended) == "waiting" ? "" : s.ended);
        if (std::string(s.ended) != "waiting")
            continue;
        Board expected;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                expected(row, col) = state.startGrid[row][col];
        for (const Piece& p : s.moved)
            expected(p.row, p.col) = p.code;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                ASSERT_EQ(state.board(row, col), expected(row, col)) << row << ", " << col;
        EXPECT_EQ(state.currentPlayer, s.player);
        EXPECT_EQ(state.pieceChosen, s.chosen);
        EXPECT_EQ(message, s.message);
        EXPECT_EQ(textCells(24, 5, 5), s.notice);
        EXPECT_EQ(state.playerInCheck.has_value(), std::string(s.notice) == "Check");
        EXPECT_EQ(recordedOplWrites().size(), s.toneWrites);
    }
}

TEST(Choice, AnUnplayableStartEndsTheReplayToolWithStatusOne)
{
    DataDirectory data;
    data.write("chessdat.dat", setupWith({{7, 7, 11}, {7, 4, 9}, {0, 4, 10}}));
    data.write("script.txt", "right 4 4\n");
    const std::string command = std::string(CHESS_REPLAY) + " --data " + data.path().string() +
                                " " + (data.path() / "script.txt").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
    EXPECT_NE(output.find("player 2's king is in check at the start, with player 1 to move: "
                          "chessdat.dat"),
              std::string::npos)
        << output;
}
