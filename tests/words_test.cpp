// The game told in words: the real game played on the headless host, and the
// sentences for each event read off what it shows; the moves typed as text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/mouse_driver.h"
#include "platform/program.h"
#include "platform/words/board_talk.h"
#include "platform/words/game_words.h"
#include "platform/words/typed_move.h"
#include "platform/words/written_move.h"
#include "support.h"

namespace {

// A script of clicks from moves typed as text, "e2e4 e7e5", then any
// further script lines.
std::string clicks(const std::string& moves)
{
    std::istringstream words(moves);
    std::string script, move;
    while (words >> move) {
        if (move.rfind("key:", 0) == 0) {
            // The pointer stirs first: the game takes no key before a movement.
            script += "move 20 20\nkey " + move.substr(4) + "\n";
            continue;
        }
        const TypedMoveReading reading = readTypedMove(move);
        EXPECT_TRUE(reading.move) << move;
        if (!reading.move)
            continue;
        const TypedMove& m = *reading.move;
        script += "left " + std::to_string(m.fromRow) + " " + std::to_string(m.fromCol) + "\n";
        script += "right " + std::to_string(m.toRow) + " " + std::to_string(m.toCol) + "\n";
    }
    return script;
}

struct TellingCase {
    const char* name;
    const char* before;  // the moves played first
    const char* event;   // the last event
    std::vector<std::string> said;
};

void PrintTo(const TellingCase& c, std::ostream* out) { *out << c.name; }

class GameTold : public ::testing::TestWithParam<TellingCase> {
protected:
    DataDirectory data;
};

TEST_P(GameTold, AfterTheEvent)
{
    const TellingCase& c = GetParam();
    GameWords words;
    ASSERT_EQ(runGame(clicks(c.before)), "waiting");
    words.after(gameViewOf(programView()));
    ASSERT_EQ(runGame(clicks(std::string(c.before) + " " + c.event)), "waiting");
    EXPECT_EQ(words.after(gameViewOf(programView())), c.said);
}

const std::string fools = "f2f3 e7e5 g2g4";

INSTANTIATE_TEST_SUITE_P(
    Events, GameTold,
    ::testing::Values(
        TellingCase{"Move", "", "e2e4", {"Player 1: pawn e2 to e4.", "Player 2 to move."}},
        TellingCase{"Capture",
                    "e2e4 d7d5",
                    "e4d5",
                    {"Player 1: pawn e4 to d5, takes the pawn.", "Player 2 to move."}},
        TellingCase{
            "InPassing",
            "e2e4 a7a6 e4e5 d7d5",
            "e5d6",
            {"Player 1: pawn e5 to d6, takes the pawn on d5 in passing.", "Player 2 to move."}},
        TellingCase{"Castling",
                    "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5",
                    "e1g1",
                    {"Player 1 castles on the king's side: king e1 to g1, rook h1 to f1.",
                     "Player 2 to move."}},
        TellingCase{
            "Promotion",
            "h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 b8c6",
            "g7h8",
            {"Player 1: pawn g7 to h8, takes the rook, becomes a queen.", "Player 2 to move."}},
        TellingCase{"Refusal", "", "e2e5", {"You can't do that!"}},
        TellingCase{"Check",
                    "f2f3 e7e5 g2g4",
                    "d8h4",
                    {"Player 2: queen d8 to h4.", "Check.", "Player 1 to move."}},
        TellingCase{"TakeBack",
                    "f2f3 e7e5 e1f2 d8h4",
                    "f2g3",
                    {"You can't do that!", "The move is taken back."}},
        TellingCase{"TheEnd",
                    "f2f3 e7e5 g2g4 d8h4",
                    "key:esc",
                    {"Check Mate - Player 2 Wins.", "PLAY AGAIN Y / N ?"}},
        TellingCase{"NewGame", "e2e4", "key:n", {"A new game.", "Player 1 to move."}},
        TellingCase{"NewGameFromTheStart", "", "key:n", {"A new game.", "Player 1 to move."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameWords, ThePositionAndThePanel)
{
    DataDirectory data;
    ASSERT_EQ(runGame(clicks("e2e4 e7e5 e1e2")), "waiting");
    const GameView view = gameViewOf(programView());
    EXPECT_EQ(positionWords(view),
              "Player 1 (grey, at the bottom): king e2, queen d1, rooks a1 and h1, bishops c1 "
              "and f1, knights b1 and g1, pawns a2, b2, c2, d2, e4, f2, g2 and h2. Player 2 "
              "(red, at the top): king e8, queen d8, rooks a8 and h8, bishops c8 and f8, knights "
              "b8 and g8, pawns a7, b7, c7, d7, e5, f7, g7 and h7. Player 2 to move.");
    EXPECT_EQ(panelWords(view), "Player 2 to move");

    ASSERT_EQ(runGame(clicks("e2e4 e7e5") + "left 7 4\n"), "waiting");
    EXPECT_EQ(panelWords(gameViewOf(programView())), "Player 1 to move · king e1 chosen");
    ASSERT_EQ(runGame(clicks("e2e4 e7e5 e1e3")), "waiting");
    EXPECT_EQ(panelWords(gameViewOf(programView())), "Player 1 to move · You can't do that!");
    // The refusal is the last click's: the next move leaves it behind, though
    // the message line still shows it.
    ASSERT_EQ(runGame(clicks("e2e4 e7e5 e1e3 d2d4")), "waiting");
    EXPECT_EQ(panelWords(gameViewOf(programView())), "Player 2 to move");
    // At the question nobody is to move.
    ASSERT_EQ(runGame(clicks("f2f3 e7e5 g2g4 d8h4 key:esc")), "waiting");
    const GameView end = gameViewOf(programView());
    EXPECT_EQ(panelWords(end), "Check Mate - Player 2 Wins · PLAY AGAIN Y / N ?");
    EXPECT_NE(positionWords(end).find("queen h4"), std::string::npos) << positionWords(end);
    EXPECT_TRUE(positionWords(end).ends_with(" Check Mate - Player 2 Wins. PLAY AGAIN Y / N ?"))
        << positionWords(end);

    // Before a game is on the board: the start-up.
    headlessReset();
    state = {};
    EXPECT_EQ(positionWords(gameViewOf(programView())), "No game is on the board yet.");
    EXPECT_EQ(panelWords(gameViewOf(programView())), "");
}

TEST(BoardTalk, AnswersWhatIsAskedOfTheBoard)
{
    DataDirectory data;
    struct Case {
        const char* before;  // the moves played first
        const char* asked;
        const char* answer;
    };
    for (const Case& c : std::vector<Case>{
             {"", "n", "Player 1's knights: b1 and g1. Player 2's knights: b8 and g8."},
             {"e2e4 d7d5 e4d5", "P",
              "Player 1's pawns: a2, b2, c2, d2, d5, f2, g2 and h2. Player 2's pawns: a7, b7, "
              "c7, e7, f7, g7 and h7."},
             {"", "?f3", "On f3: nothing. Attacked by player 1's pawn e2, pawn g2 and knight g1."},
             {"e2e4 d7d5", "?e4", "On e4: player 1's pawn. Attacked by player 2's pawn d5."},
             {"", "?a5", "On a5: nothing. No piece attacks it."},
             {"", "?z9",
              "Ask \"?\" with a square (?e4), a piece letter (?n), l for the last move or h for "
              "the "
              "moves so far."},
             {"", "e2e4", nullptr},
             {"", "Nf3", nullptr},
         }) {
        SCOPED_TRACE(std::string(c.before) + " " + c.asked);
        ASSERT_EQ(runGame(clicks(c.before)), "waiting");
        const auto answer = answerQuestion(c.asked, programView(), {}, programAttackers);
        EXPECT_EQ(answer.has_value(), c.answer != nullptr);
        if (answer && c.answer) {
            EXPECT_EQ(*answer, c.answer);
        }
    }

    ASSERT_EQ(runGame(clicks("e2e4")), "waiting");
    EXPECT_EQ(rayWords(programView(), 4 * 8 + 4, true),
              "Diagonals from e4: up left, 2 empty, then b7, player 2's pawn. up right, 2 empty, "
              "then h7, player 2's pawn. down left, 1 empty, then c2, player 1's pawn. down "
              "right, 1 empty, then g2, player 1's pawn.");
    EXPECT_EQ(rayWords(programView(), 7 * 8 + 0, false),
              "Rank and file from a1: up, a2, player 1's pawn. right, b1, player 1's knight.");

    // The moves so far, as the words told them; the last; none after a new game.
    GameWords words;
    ASSERT_EQ(runGame(""), "waiting");
    words.after(gameViewOf(programView()));
    std::string moves;
    for (const char* move : {"e2e4", "e7e5", "g1f3"}) {
        moves += std::string(" ") + move;
        ASSERT_EQ(runGame(clicks(moves)), "waiting");
        words.after(gameViewOf(programView()));
    }
    EXPECT_EQ(answerQuestion("h", programView(), words.moves(), nullptr),
              "1. Player 1: pawn e2 to e4. 2. Player 2: pawn e7 to e5. 3. Player 1: knight g1 to "
              "f3.");
    EXPECT_EQ(answerQuestion("?l", programView(), words.moves(), nullptr),
              "Last move: Player 1: knight g1 to f3.");
    ASSERT_EQ(runGame(clicks(moves + " key:n")), "waiting");
    words.after(gameViewOf(programView()));
    EXPECT_EQ(answerQuestion("l", programView(), words.moves(), nullptr),
              "No move yet in this game.");

    // Files said as words, as a setting.
    sayFilesAsWords(true);
    EXPECT_EQ(squareWords(programView(), 7 * 8 + 6), "golf 1, player 1's knight");
    sayFilesAsWords(false);
}

TEST(BoardTalk, TheCursorWalksTheBoardAndClicksWhereItStands)
{
    DataDirectory data;
    ASSERT_EQ(runGame(""), "waiting");
    BoardCursor cursor;
    std::string why;
    EXPECT_EQ(cursorButton(programView(), cursor.square(), why), 0);
    EXPECT_EQ(why, "Show the square cursor with the arrow keys first.");
    EXPECT_EQ(cursor.step(-1, 0, programView()), "e1, player 1's king");  // shown on the king
    EXPECT_EQ(cursor.step(-1, 0, programView()), "e2, player 1's pawn");
    EXPECT_EQ(cursorButton(programView(), cursor.square(), why), 1);
    EXPECT_EQ(cursor.step(-1, 0, programView()), "e3, empty");
    EXPECT_EQ(cursorButton(programView(), cursor.square(), why), 0);
    EXPECT_EQ(why, "Choose one of player 1's pieces first.");
    // With the pawn chosen the cursor places it.
    ASSERT_EQ(runGame("left 6 4\n"), "waiting");
    EXPECT_EQ(cursorButton(programView(), cursor.square(), why), 2);
    for (int i = 0; i < 7; ++i)
        cursor.step(0, 1, programView());
    EXPECT_EQ(cursor.step(0, 1, programView()), "The edge of the board. h3, empty");
}

TEST(GameWords, FewerWordsLeaveOutOwnMovesAndWhoseTurn)
{
    const std::vector<std::string> said = {"Player 1: pawn e2 to e4.", "Check.",
                                           "Player 2 to move."};
    EXPECT_EQ(fewerWords(said, 1), (std::vector<std::string>{"Check."}));
    EXPECT_EQ(fewerWords(said, 2),
              (std::vector<std::string>{"Player 1: pawn e2 to e4.", "Check."}));
    EXPECT_EQ(fewerWords({"Player 2 castles on the king's side: king e8 to g8, rook h8 to f8."}, 2),
              std::vector<std::string>{});
}

TEST(TypedMove, ReadsTwoSquaresOrSaysWhy)
{
    struct Case {
        const char* text;
        bool move;
        const char* problem;
    };
    for (const Case& c : std::vector<Case>{
             {"e2e4", true, ""},
             {"e2 e4", true, ""},
             {" E2-E4 ", true, ""},
             {"e9e4", false,
              "\"e9\" is not a square: a square is a letter a to h and a digit 1 "
              "to 8, such as e2."},
             {"e2e", false,
              "\"e\" is not a square: a square is a letter a to h and a digit 1 "
              "to 8, such as e2."},
             {"e2", false, "A move is two squares, the piece's and where it goes, such as e2e4."},
             {"e2e4e5", false,
              "A move is two squares, the piece's and where it goes, such as e2e4."},
             {"", false, "Type a move as two squares, such as e2e4."},
         }) {
        const TypedMoveReading reading = readTypedMove(c.text);
        EXPECT_EQ(reading.move.has_value(), c.move) << c.text;
        EXPECT_EQ(reading.problem, c.problem) << c.text;
        if (reading.move) {
            EXPECT_EQ(reading.move->fromRow, 6);
            EXPECT_EQ(reading.move->fromCol, 4);
            EXPECT_EQ(reading.move->toRow, 4);
            EXPECT_EQ(reading.move->toCol, 4);
        }
    }
}

// The clicks: each button pressed on a square's centre, then let go with a
// stir, each step some polls after the last.
TEST(TypedMove, ClicksChooseThenPlace)
{
    TypedMoveClicks clicks;
    clicks.play(*readTypedMove("a8h1").move);
    std::vector<std::tuple<int, int, int>> steps;
    int polls = 0;
    for (; clicks.pending(); ++polls)
        if (const auto step = clicks.next(ProgramView{}))
            steps.emplace_back(step->x, step->y, step->buttons);
    EXPECT_EQ(polls, 1 + 3 * TypedMoveClicks::quietPolls);
    EXPECT_EQ(
        steps,
        (std::vector<std::tuple<int, int, int>>{
            {2 * 141, 30, 1}, {2 * 141 + 1, 30, 0}, {2 * 281, 170, 2}, {2 * 281 + 1, 170, 0}}));
    EXPECT_FALSE(clicks.pending());
}

// Moves typed while the game runs on the headless host, after the script's
// events: each entered at a poll once the last one's clicks are made, its
// clicks made through the mouse driver as a host makes them. The answers to
// each, and the view at the end.
struct Typed {
    std::vector<std::string> answers;
    ProgramView view;
};
Typed typeMoves(const std::string& script, const std::vector<std::string>& moves,
                bool atOnce = false)
{
    Typed typed;
    TypedMoveClicks clicks;
    std::size_t entered = 0;
    int quiet = 0;
    headlessReset();
    headlessShortenIdle(false);  // the polls of the wait are the typed moves' time
    headlessOnPointerPoll([&] {
        if (headlessScriptMilliseconds() < 1000)
            return;
        const ProgramView view = programView();
        if (const auto step = clicks.next(view)) {
            mouseMovedTo(step->x, step->y);
            mouseButtonsAre(step->buttons);
            quiet = 0;
        } else if (!clicks.pending() && ++quiet > 20 && entered < moves.size()) {
            // One at a time as each is played, or all at once, each waiting for the last.
            do
                typed.answers.push_back(clicks.enter(moves[entered++], view));
            while (atOnce && entered < moves.size());
        }
        if (const std::string late = clicks.late(); !late.empty())
            typed.answers.push_back(late);
    });
    headlessLoadScript(parseInputScript(script + "wait 1\nwait 10\nmove 30 30\n"));
    EXPECT_THROW(runProgram(), HostStop);
    headlessOnPointerPoll({});
    typed.view = programView();
    // A key wait (the question) looks at no pointer: the rest typed there.
    while (entered < moves.size())
        typed.answers.push_back(clicks.enter(moves[entered++], typed.view));
    return typed;
}

constexpr int pawn1 = 3, knight1 = 5;

// Three whole games of the test suite (each move a click script with the
// move as players write it before it), played by their written moves as a
// keyboard types them: the board at the end must be the clicks'. Printed
// beside it, what each way of playing takes: key presses typing the moves
// as written (Shift counted), typing their squares, walking the square
// cursor with the arrows (Enter to choose and to place); the mouse's clicks.
TEST(TypedMove, WholeGamesTypedAsWrittenEndAsClickedAndTheirKeysCounted)
{
    DataDirectory data;
    for (const char* game : {"opera_game", "evergreen_game", "lasker_thomas"}) {
        SCOPED_TRACE(game);
        std::ifstream file(std::string(CHESS_SOURCE_DIR) + "/tests/games/" + game + ".txt");
        ASSERT_TRUE(file) << game;
        std::vector<std::string> written;
        std::vector<std::array<int, 2>> squares;  // each move's from and to
        std::string script, line;
        bool inMove = false;  // the clicks after a written move are its; others (a refusal) not
        while (std::getline(file, line)) {
            script += line + "\n";
            std::istringstream words(line);
            std::string word, number, move;
            int row = 0, col = 0;
            if (line.rfind("#", 0) == 0) {
                inMove = (words >> word >> number >> move) &&
                         std::isdigit(static_cast<unsigned char>(number[0]));
                if (inMove)
                    written.push_back(move);
            } else if (inMove && (words >> word >> row >> col) && word == "left") {
                squares.push_back({row * 8 + col, 0});
            } else if (inMove && word == "right") {
                squares.back()[1] = row * 8 + col;
            }
        }
        ASSERT_EQ(written.size(), squares.size());
        ASSERT_EQ(runGame(script), "waiting");
        const std::array<int, 64> clicked = programView().board;

        const Typed typed = typeMoves("", written);
        EXPECT_EQ(typed.answers, std::vector<std::string>(written.size()));
        EXPECT_EQ(typed.view.board, clicked);

        int asWritten = 0, bySquares = 0, byCursor = 0;
        int cursor = 7 * 8 + 4;  // shown first on the king of the player to move
        for (std::size_t i = 0; i < written.size(); ++i) {
            for (const char c : written[i])
                asWritten +=
                    std::isupper(static_cast<unsigned char>(c)) || c == '+' || c == '#' ? 2 : 1;
            asWritten += 1;  // Enter
            bySquares += 4 + 1;
            const auto walk = [&](int to) {
                const int steps = std::abs(to / 8 - cursor / 8) + std::abs(to % 8 - cursor % 8);
                cursor = to;
                return steps;
            };
            // The first arrow shows the cursor, on player 1's king, where it then walks from.
            byCursor += (i == 0 ? 1 : 0) + walk(squares[i][0]) + 1 + walk(squares[i][1]) + 1;
        }
        const double moves = static_cast<double>(written.size());
        std::printf("%s, %zu moves: typed as written %d key presses (%.1f a move), as squares %d "
                    "(%.1f), by the square cursor %d (%.1f); by the mouse %zu clicks (2 a move)\n",
                    game, written.size(), asWritten, asWritten / moves, bySquares,
                    bySquares / moves, byCursor, byCursor / moves, 2 * written.size());
    }
}

TEST(TypedMove, MovesAsPlayersWriteThem)
{
    DataDirectory data;
    struct Case {
        const char* before;  // the moves played first
        const char* written;
        const char* move;  // its squares, or "" for none
        const char* problem;
    };
    const std::string italian = "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5";
    for (const Case& c : std::vector<Case>{
             {"", "Nf3", "g1f3", ""},
             {"", "nc3", "b1c3", ""},
             {"", "e4", "e2e4", ""},
             {"e2e4 d7d5", "exd5", "e4d5", ""},
             {"e2e4 d7d5", "e4xd5", "e4d5", ""},
             {"f2f3 e7e5 g2g4", "Qh4+", "d8h4", ""},
             {"f2f3 e7e5 g2g4", "Qh4#", "d8h4", ""},
             {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", "O-O", "e1g1", ""},
             {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", "0-0", "e1g1", ""},
             {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", "Bb5", "c4b5", ""},
             {"", "O-O-O", "", "Player 1 cannot castle on the queen's side now."},
             {"g1f3 a7a6 d2d4 a6a5", "Nd2", "",
              "Two knights can go to d2: from b1 and f3. Say which, such as Nbd2."},
             {"g1f3 a7a6 d2d4 a6a5", "Nbd2", "b1d2", ""},
             {"g1f3 a7a6 d2d4 a6a5", "Nfd2", "f3d2", ""},
             {"", "e5", "", "No pawn of player 1 can go to e5."},
             {"", "Ke2", "", "No king of player 1 can go to e2."},
             {"h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 b8c6", "gxh8=Q", "g7h8", ""},
             {"h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 b8c6", "gxh8", "g7h8", ""},
             {"h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 b8c6", "gxh8=N", "",
              "A pawn always becomes a queen in this game: write e8=Q or e8."},
             {"", "hello", "",
              "\"he\" is not a square: a square is a letter a to h and a digit 1 to 8, such as "
              "e2."},
             {"f2f3 e7e5 g2g4 d8h4 key:esc", "e4", "", "Answer Y or N first."},
         }) {
        SCOPED_TRACE(std::string(c.before) + " " + c.written);
        ASSERT_EQ(runGame(clicks(c.before)), "waiting");
        const TypedMoveReading reading = readWrittenMove(c.written, programView());
        EXPECT_EQ(reading.problem, c.problem);
        const std::string squares = reading.move
                                        ? squareName(reading.move->fromRow, reading.move->fromCol) +
                                              squareName(reading.move->toRow, reading.move->toCol)
                                        : "";
        EXPECT_EQ(squares, c.move);
    }
}

TEST(TypedMove, EveryMoveTypedIsPlayedOrToldWhyNot)
{
    DataDirectory data;
    struct Case {
        const char* name;
        const char* before;  // the moves and keys played first
        std::vector<std::string> typed;
        std::vector<std::string> answers;
        int pawnOn = -1;      // a square where player 1's pawn stands at the end
        bool atOnce = false;  // all typed before the first is played
        int knightOn = -1;    // a square where player 1's knight stands at the end
    };
    for (const Case& c : std::vector<Case>{
             {"FirstMoveAfterANewGame", "e2e4 key:n", {"d2d4"}, {""}, 4 * 8 + 3},
             {"FirstMoveAfterANewGameFromTheStart", "key:n", {"d2d4"}, {""}, 4 * 8 + 3},
             {"AfterAKey", "key:p", {"d2d4"}, {""}, 4 * 8 + 3},
             {"TwoInARow", "", {"e2e4", "e7e5"}, {"", ""}, 4 * 8 + 4},
             {"ThreeTypedAtOnce",
              "",
              {"e2e4", "e5", "Nf3"},
              {"", "", ""},
              4 * 8 + 4,
              true,
              5 * 8 + 5},
             {"OneTypedAtOnceThatCannotBe",
              "",
              {"e2e4", "e4e5"},
              {"", "", "The pawn on e4 is player 1's."},
              4 * 8 + 4,
              true},
             {"EmptySquare", "", {"e3e4"}, {"There is no piece on e3."}},
             {"TheOtherSidesPiece", "", {"e7e5"}, {"The pawn on e7 is player 2's."}},
             {"AtTheQuestion", "key:esc", {"e2e4"}, {"Answer Y or N first."}},
             {"NoSquare",
              "",
              {"e9e4"},
              {"\"e9\" is not a square: a square is a letter a to h and a digit 1 to 8, such "
               "as e2."}},
         }) {
        SCOPED_TRACE(c.name);
        const Typed typed = typeMoves(clicks(c.before), c.typed, c.atOnce);
        EXPECT_EQ(typed.answers, c.answers);
        if (c.pawnOn >= 0) {
            EXPECT_EQ(typed.view.board[static_cast<std::size_t>(c.pawnOn)], pawn1);
        }
        if (c.knightOn >= 0) {
            EXPECT_EQ(typed.view.board[static_cast<std::size_t>(c.knightOn)], knight1);
        }
    }
}

}  // namespace
