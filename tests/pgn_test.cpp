// Games in PGN through the replay tool: games from the literature played as
// clicks end in pgn-extract's position, the accepted moves come back as the
// same PGN moves, and moves or files the tool cannot play stop it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support.h"

namespace {

// Runs the replay tool as a separate process and checks its exit status, JSON report, error text
// and the PGN it writes. A test puts its input into a DataDirectory, replay builds the command
// line and shell collects the outcome, from which the small text readers pick single fields, the
// board or tag lines. For many games pgn-extract is the independent reader, both of the source and
// of the moves the tool wrote back. The expected statuses follow one scheme: 0 for a game played
// through, 2 for input that yields no game to play, 3 for a game refused or stopped at a move.
const std::string famousGames = std::string(CHESS_SOURCE_DIR) + "/tests/data/famous_games.pgn";

struct ToolRun {
    std::string output, errors;
    int status = 0;
};

// A file that cannot be opened reads as an empty text, so a missing output shows up as a failed
// comparison and not as an error here. Binary mode leaves carriage returns in place.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a shell command; its standard output and errors are kept.
ToolRun shell(const DataDirectory& data, const std::string& command)
{
    const auto errors = data.path() / "errors.txt";
    ToolRun run;
    // A pipe from popen carries standard output only, so the errors are sent to a file beside the
    // test's data and read afterwards.
    FILE* pipe = popen((command + " 2>" + errors.string()).c_str(), "r");
    char buffer[4096];
    // The pipe is drained to its end before the close, or a command with much output would block
    // on a full pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    // The close waits for the command to end, so the errors file is complete when it is read next.
    // WEXITSTATUS takes the exit code out of the wait status.
    run.status = WEXITSTATUS(pclose(pipe));
    run.errors = readFile(errors);
    return run;
}

ToolRun replay(const DataDirectory& data, const std::string& arguments)
{
    // The tool is pointed at the test's own directory, which is how a chessdat.dat written there
    // changes the start position.
    return shell(data,
                 std::string(CHESS_REPLAY) + " --data " + data.path().string() + " " + arguments);
}

// Plays a PGN text as game.pgn, its accepted moves written to `out`.
ToolRun replayPgnText(const DataDirectory& data, const std::string& pgn,
                      const std::filesystem::path& out)
{
    data.write("game.pgn", pgn);
    return replay(data,
                  "--pgn " + (data.path() / "game.pgn").string() + " --pgn-out " + out.string());
}

std::string pgnExtract()
{
    // The games directory is often not on the PATH of a test run, so the full path is tried first
    // and the shell's search is the fallback.
    return std::filesystem::exists("/usr/games/pgn-extract") ? "/usr/games/pgn-extract"
                                                             : "pgn-extract";
}

// pgn-extract's own reading of a game: its moves as squares and the FEN
// after the last.
struct Reading {
    std::vector<std::string> moves;
    std::string fen;
};

// Games count from 1. The exit status is not looked at: if pgn-extract fails or has no such game,
// the reading comes back without moves, and callers must be ready for that.
Reading readWithPgnExtract(const DataDirectory& data, const std::string& file, int game)
{
    // The options strip tags, move numbers, results, comments, NAGs and variations, so that what
    // is left is plain moves and one braced comment with the final FEN. The wide line limit keeps
    // long games from being broken up.
    const ToolRun run =
        shell(data, pgnExtract() +
                        " -s -Wuci -F -C -N -V --notags --nomovenumbers --noresults -w 100000" +
                        " --selectonly " + std::to_string(game) + " " + file);
    Reading reading;
    std::istringstream words(run.output);
    for (std::string word; words >> word;) {
        if (word == "{") {
            // The FEN has spaces of its own and arrives as several words; they are joined again
            // with single spaces up to the closing brace, and the quotes around it are dropped, so
            // it compares directly with the report's.
            while (words >> word && word != "}")
                reading.fen += (reading.fen.empty() ? "" : " ") + word;
            std::erase(reading.fen, '"');
        } else {
            reading.moves.push_back(word);
        }
    }
    return reading;
}

// The board of the replay's JSON as the first field of a FEN.
std::string jsonBoardAsFen(const std::string& json)
{
    // A missing or incomplete board returns a sentence instead of a FEN, which can equal no
    // expected placement and explains itself in the failure message.
    const std::size_t start = json.find("\"board\": [");
    if (start == std::string::npos)
        return "no board";
    // The 10 is the length of the searched key with its bracket. The end is a bracket on its own
    // line indented by two spaces, so brackets that close a single row do not end the board.
    std::istringstream numbers(json.substr(start + 10, json.find("\n  ]", start) - start - 10));
    std::vector<int> codes;
    for (std::string item; numbers >> item;) {
        // Commas and brackets are stripped from each word, and a word of brackets alone
        // disappears. This needs white space between the numbers: 2,3 written without it would
        // read as 23.
        std::erase_if(item, [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); });
        if (!item.empty())
            codes.push_back(std::stoi(item));
    }
    if (codes.size() != 64)
        return "a board of " + std::to_string(codes.size()) + " cells";
    // Codes 2..13: pawn, knight, bishop, rook, king, queen; even black, odd white.
    const std::string letters = "ppnnbbrrkkqq";
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        // Counts the empty squares since the last piece in this row. A row with one white knight
        // in column 4 gives 4, then N, then 3 at the row's end: 4N3.
        int empty = 0;
        for (int col = 0; col < 8; ++col) {
            const int code = codes[8 * row + col];
            if (code < 2) {
                ++empty;
                continue;
            }
            if (empty)
                fen += std::to_string(empty);
            empty = 0;
            // Two neighbouring codes share a letter and the parity picks the case: code 5 takes
            // letters[3], an n, and being odd becomes N.
            const char letter = letters[code - 2];
            fen += code % 2 ? static_cast<char>(std::toupper(letter)) : letter;
        }
        if (empty)
            fen += std::to_string(empty);
        // Seven separators for eight rows; a slash after the last would spoil the comparison.
        if (row < 7)
            fen += "/";
    }
    return fen;
}

// The value of a field of the JSON report, as written.
std::string jsonField(const std::string& json, const std::string& name)
{
    // The newline and the two spaces tie the key to the report's outermost level, so a field of
    // the same name nested deeper is not taken.
    const std::string key = "\n  \"" + name + "\": ";
    const std::size_t at = json.find(key);
    if (at == std::string::npos)
        return "";
    std::string value =
        json.substr(at + key.size(), json.find('\n', at + key.size()) - at - key.size());
    // The last field of an object has no comma after it, the others do. Strings keep their quotes,
    // which is why the tests compare with quoted values.
    if (!value.empty() && value.back() == ',')
        value.pop_back();
    return value;
}

// The tag lines of game `game` (from 1) of a PGN text.
std::vector<std::string> tagLines(const std::string& pgn, int game)
{
    std::vector<std::string> tags;
    std::istringstream lines(pgn);
    int number = 0;
    bool inTags = false;
    for (std::string line; std::getline(lines, line);) {
        const bool tag = line.starts_with("[");
        // A game is counted where a block of tag lines begins, not at each tag. A game without
        // tags is therefore not counted, and the number differs from pgn-extract's in a file that
        // has one.
        if (tag && !inTags)
            ++number;
        inTags = tag;
        if (tag && number == game)
            tags.push_back(line);
    }
    return tags;
}

// The setup file with other start pieces on some squares: (row, column, code).
std::string setupFileWith(const std::vector<Piece>& pieces)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(std::string(CHESS_DATA_DIR) + "/chessdat.dat"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const Piece& piece : pieces) {
        // Rows 10..17 of the file: board and start value of each square in pairs.
        std::string& line = lines.at(9 + piece.row);
        std::vector<std::string> items;
        // The carriage return is cut off before the split, or it would stick to the last item; it
        // is put back once the line is joined again.
        std::istringstream cells(line.substr(0, line.find('\r')));
        for (std::string item; std::getline(cells, item, ',');)
            items.push_back(item);
        items.at(2 * piece.col) = items.at(2 * piece.col + 1) = std::to_string(piece.code);
        line.clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            line += (i ? "," : "") + items[i];
        line += "\r";
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace

TEST(Pgn, GamesFromTheLiteratureEndInPgnExtractsPositionAndComeBackAsTheSameMoves)
{
    struct Case {
        int game;
        const char* name;
    };
    const Case cases[] = {
        {1, "Morphy - Duke Karl and Count Isouard, Paris 1858"},
        {2, "Polugaevsky - Nezhmetdinov, Riga 1958"},
        {3, "Spassky - Bronstein, Leningrad 1960"},
    };
    DataDirectory data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading expected = readWithPgnExtract(data, famousGames, c.game);
        // Stops here if pgn-extract gave nothing, since the comparisons below would then measure
        // the tool against an empty game.
        ASSERT_FALSE(expected.moves.empty());
        const auto out = data.path() / "out.pgn";
        const ToolRun run = replay(data, "--pgn " + famousGames + " --game " +
                                             std::to_string(c.game) + " --pgn-out " + out.string());
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(jsonField(run.output, "movesPlayed"), std::to_string(expected.moves.size()));
        EXPECT_EQ(jsonBoardAsFen(run.output), expected.fen.substr(0, expected.fen.find(' ')));
        // The whole position, its move counters too.
        EXPECT_EQ(jsonField(run.output, "fen"), "\"" + expected.fen + "\"");
        // Moves are counted by half-moves with White first, so an odd count leaves player 2 to
        // move and an even one player 1.
        EXPECT_EQ(jsonField(run.output, "currentPlayer"),
                  expected.moves.size() % 2 ? "\"2\"" : "\"1\"");

        const std::string written = readFile(out);
        // The source's tags, the seven standard ones first.
        const std::vector<std::string> sourceTags = tagLines(readFile(famousGames), c.game);
        ASSERT_EQ(sourceTags.size(), 7u);
        std::istringstream lines(written);
        for (const std::string& tag : sourceTags) {
            std::string line;
            std::getline(lines, line);
            EXPECT_EQ(line, tag);
        }
        EXPECT_EQ(written.find(" 1. e2e4"), std::string::npos) << "not in SAN:\n" << written;
        // Both sides are read by the same program into from and to squares, so spelling
        // differences in the move text do not matter.
        EXPECT_EQ(readWithPgnExtract(data, out.string(), 1).moves, expected.moves) << written;
    }
}

TEST(Pgn, GamesAsOtherProgramsWriteThemPlayToTheirEndAndKeepTheirTags)
{
    // Each file is written in the manner of one program. The position is
    // pgn-extract's after the last move (of the file with the forms it cannot
    // read put right by hand), the tags those of the file.
    struct Case {
        const char* file;  // under tests/data/peers
        const char* forms;
        // Half-moves: 13 means the game ends with White's seventh.
        int moves;
        const char* placement;
    };
    const Case cases[] = {
        {"gnome_chess.pgn", "X-GNOME- tags", 13,
         "rn1q1bnr/ppp1kB1p/3p2p1/3NN3/4P3/8/PPPP1PPP/R1BbK2R"},
        {"pychess.pgn", "clock comments, the result only in the tag", 24,
         "r1bq1rk1/pp2nppp/2p5/3n4/2BP4/1Q3N2/PP1N1PPP/R3R1K1"},
        {"xboard.pgn", "evaluation comments, a board in a comment, a promotion", 13,
         "1q2kb1r/p3pppp/5n2/5b2/8/5N2/PPPP1PPP/RNBQKB1R"},
        {"knights.pgn", "0-0, ';' comments, e.p.", 19,
         "r2q1rk1/ppp1bppp/2n2n2/3p3b/8/1B1P1N1P/PPP2PP1/RNBQR1K1"},
        {"lichess.pgn", "[%eval] and [%clk] comments, 1... for Black", 14,
         "r1b1kbnr/pppp1Npp/8/8/4q3/5n2/PPPPBP1P/RNBQKR2"},
        {"chess_com.pgn", "[%clk] comments, 1... for Black, O-O-O", 22,
         "r1b2rk1/p2nbppp/5n2/qp1p1BB1/2pP4/2N1PN2/PPQ2PPP/2KR3R"},
    };
    DataDirectory data;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.forms);
        const std::string file = std::string(CHESS_SOURCE_DIR) + "/tests/data/peers/" + c.file;
        const auto out = data.path() / "out.pgn";
        const ToolRun run = replay(data, "--pgn " + file + " --pgn-out " + out.string());
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(jsonField(run.output, "movesPlayed"), std::to_string(c.moves));
        EXPECT_EQ(jsonBoardAsFen(run.output), c.placement);
        // The moves written back read as the same game; every tag of the
        // file is there but those only its own program reads.
        const std::string written = readFile(out);
        const Reading back = readWithPgnExtract(data, out.string(), 1);
        EXPECT_EQ(back.moves.size(), static_cast<std::size_t>(c.moves)) << written;
        EXPECT_EQ(back.fen.substr(0, back.fen.find(' ')), c.placement) << written;
        // The newline added to the search below makes the tag match to the end of its line, so a
        // value with something appended would not pass.
        for (const std::string& tag : tagLines(readFile(file), 1)) {
            if (tag.starts_with("[X-GNOME-")) {
                EXPECT_EQ(written.find(tag), std::string::npos) << tag;
            } else {
                EXPECT_NE(written.find(tag + "\n"), std::string::npos) << tag << "\n" << written;
            }
        }
    }
}

// The result tag stands even if the move text ends in another result, and the status stays 0. In
// the last case no pawn can be taken on e6, so the replay stops with 3 and the source's 1-0 gives
// way to an asterisk, because the written game is not the whole one.
TEST(Pgn, AWarningOfPgnExtractIsNoFaultAndTheSourcesResultStandsOnlyForAWholeGame)
{
    struct Case {
        const char* name;
        const char* pgn;
        int status;
        const char* result;  // of --pgn-out
    };
    const Case cases[] = {
        {"moves that end in another result than the tag's",
         "[Event \"x\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 1-0\n",
         0, "0-1"},
        {"a game whose source has no result", "[Event \"x\"]\n[Result \"*\"]\n\n1. e4 e5 *\n", 0,
         "*"},
        {"a game stopped at a move the game cannot play",
         "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 d5 2. exd5 Kd7 3. dxe6+ 1-0\n", 3, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory data;
        const auto out = data.path() / "out.pgn";
        const ToolRun run = replayPgnText(data, c.pgn, out);
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(readFile(out).find("[Result \"" + std::string(c.result) + "\"]"),
                  std::string::npos)
            << readFile(out);
    }
}

TEST(Pgn, TheFirstMoveThatCannotBePlayedStopsTheReplayWithItsName)
{
    // Takes the first game alone, by cutting at the event tag that opens the next one.
    std::string opera =
        readFile(famousGames).substr(0, readFile(famousGames).find("[Event \"URS-ch26\"]"));
    // The 11 is the length of the replaced text, its NAG included. Twelve full moves come before
    // it, hence the 24 half-moves expected below.
    const std::string notChess = opera.replace(opera.find("13. Rxd7 $1"), 11, "13. Nf3");
    struct Case {
        const char* name;
        std::string pgn;
        std::vector<Piece> startPieces;  // changes to the game's start position
        const char* message;
        int played;
    };
    // The code 5 on row 5, column 4 is a white knight on e3. It blocks the pawn on e2, so the game
    // itself refuses 1. e4, a move that is legal from the usual start. 1. d4 goes through, but the
    // knight makes the board differ from the expected one, and the move is not counted as played.
    const Case cases[] = {
        {"a move that is not chess",
         notChess,
         {},
         "move 13. Nf3 refused: not a legal move (No knight move possible to f3.)",
         24},
        {"an underpromotion (the Lasker trap)",
         "[Event \"?\"]\n\n1. d4 d5 2. c4 e5 3. dxe5 d4 4. e3 Bb4+ 5. Bd2 dxe3 6. Bxb4 exf2+ 7. "
         "Ke2 fxg1=N+\n"
         "8. Ke1 Qh4+ 0-1\n",
         {},
         "move 7... fxg1=N+ refused: this game promotes a pawn only to a queen",
         13},
        {"a move the game refuses",
         "[Event \"?\"]\n\n1. e4 e5 *\n",
         {{5, 4, 5}},
         "move 1. e4 refused by the game: You can't do that!",
         0},
        {"a move the game plays otherwise",
         "[Event \"?\"]\n\n1. d4 d5 *\n",
         {{5, 4, 5}},
         "move 1. d4 played otherwise: the board is "
         "rnbqkbnr/pppppppp/8/8/3P4/4N3/PPP1PPPP/RNBQKBNR, not "
         "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR",
         0},
        {"a game from a set-up position",
         "[Event \"?\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 Kd7 *\n",
         {},
         "move 1. e4 refused: the game begins from a set-up position",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory data;
        if (!c.startPieces.empty())
            data.write("chessdat.dat", setupFileWith(c.startPieces));
        data.write("game.pgn", c.pgn);
        const ToolRun run = replay(data, "--pgn " + (data.path() / "game.pgn").string());
        EXPECT_EQ(run.status, 3);
        EXPECT_NE(run.errors.find(std::string("game.pgn: ") + c.message), std::string::npos)
            << run.errors;
        EXPECT_EQ(jsonField(run.output, "movesPlayed"), std::to_string(c.played)) << run.output;
        // The same message must stand in the report as in the errors: a stop with status 3 still
        // prints its JSON, unlike one with status 2.
        EXPECT_NE(jsonField(run.output, "refused").find(c.message), std::string::npos)
            << run.output;
        EXPECT_EQ(jsonField(run.output, "ended"), "\"waiting\"");
    }
}

// Each game is read alone, a broken one from a copy cut after its failed move:
// the game a number names, and the moves before a failed one, must be those
// pgn-extract reads in the whole file.
TEST(Pgn, TheGameANumberNamesAndTheMovesBeforeAFailedOneAreThoseOfTheWholeFile)
{
    // After 1. d4 d5 the first e4 of this tail is still a legal move for White and the second is
    // none for Black. That makes three moves played and a stop at 2... e4.
    std::string tail;  // moves that cannot follow: a broken game's long rest
    for (int i = 0; i < 5000; ++i)
        tail += i % 16 == 15 ? "e4\n" : "e4 ";
    // Four knight moves out and back, which make a broken game's start differ from that of the
    // game before it.
    const std::string knights = "1. Nf3 Nf6 2. Ng1 Ng8 ";
    // Odd moves bring the knights out and even ones take them home, so the game stays legal at any
    // length. 50001 full moves are 100002 half-moves, just over the limit of 100000.
    std::string tooLong;
    for (int move = 1; move <= 50001; ++move)
        tooLong += std::to_string(move) + (move % 2 ? ". Nf3 Nf6 " : ". Ng1 Ng8 ");
    struct Case {
        const char* name;
        std::string pgn;
        int game;
        int status, played;
        const char* said;  // in the errors; "" for none
    };
    // In the untagged text a result closes a game even in the middle of a line, so game 2 there is
    // 1. d4 d5 and the 2. c4 after it belongs to a third. Moves inside a variation are not
    // counted: the game broken at 3. Ke5 has played four.
    const Case cases[] = {
        {"the second of three games",
         "[Event \"a\"]\n\n1. d4 d5 *\n\n[Event \"b\"]\n\n1. e4 e5 2. Nf3 *\n\n[Event "
         "\"c\"]\n\n1. c4 *\n",
         2, 0, 3, ""},
        {"games without tags, one ending mid-line", "1. e4 e5 1-0 1. d4 d5 *\n2. c4 *\n", 2, 0, 2,
         ""},
        {"a comment before a game's tags",
         "[Event \"a\"]\n\n1. e4 *\n{ between }\n[Event \"b\"]\n\n1. d4 d5 2. c4 *\n", 2, 0, 3, ""},
        {"a game number past the last", "1. e4 *\n", 2, 2, 0, "has no game 2"},
        {"broken at once, with a long tail", "1. d4 d5 " + tail + "*\n", 1, 3, 3,
         "move 2... e4 refused"},
        {"broken after numbers, NAGs, comments and a variation",
         "1.e4 $1 e5!? {a comment (with a paren} (1... c5 2. Nf3 {in it}) 2.Nf3 2...Nc6 3. Ke5 " +
             tail + "*\n",
         1, 3, 4, "move 3. Ke5 refused"},
        {"a broken game after a broken one",
         "[Event \"a\"]\n\n1. d4 d5 " + tail + "*\n\n[Event \"b\"]\n\n" + knights + "3. Nf3 Ke5 " +
             tail + "*\n",
         2, 3, 5, "move 3... Ke5 refused"},
        {"a game of more moves than the tool plays", tooLong + "*\n", 1, 2, 0,
         "has more than 100000 moves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory data;
        data.write("game.pgn", c.pgn);
        const ToolRun run = replay(data, "--pgn " + (data.path() / "game.pgn").string() +
                                             " --game " + std::to_string(c.game));
        EXPECT_EQ(run.status, c.status) << run.errors;
        // An empty expected text is found in whatever the tool printed, so for those cases the
        // status and the move count do the checking.
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        // Status 2 ends the tool before it reports, so there is no move count to compare.
        if (c.status != 2) {
            EXPECT_EQ(jsonField(run.output, "movesPlayed"), std::to_string(c.played));
        }
    }
}

TEST(Pgn, EveryGameAUserHasPlaysAndTheReportHasItsMoveCounters)
{
    // Fool's mate as this game's own archive writes it when the players
    // answer N after the mate (the game declares no mate), and other games
    // whose result pgn-extract finds inconsistent with the board.
    const std::string foolsMate = "1. f3 e5 2. g4 Qh4#";
    // White's tenth move leaves Black without a legal one. The expected FEN ends in 2 10 because
    // the last capture was 9. Qxc8, with two half-moves after it, and the move number rises only
    // after Black's turn.
    const std::string stalemate = "1. e3 a5 2. Qh5 Ra6 3. Qxa5 h5 4. h4 Rah6 5. Qxc7 f6 6. Qxd7+ "
                                  "Kf7 7. Qxb7 Qd3 8. Qxb8 Qh7 9. Qxc8 Kg6 10. Qe6";
    struct Case {
        const char* name;
        std::string pgn;
        int played;
        const char* fen;     // the report's
        const char* result;  // of --pgn-out
    };
    // The mate's counters are 1 3: 2. g4 set the half-move clock to zero, the queen's move made it
    // 1, and move 3 comes next. The source's result is written back even where the board
    // contradicts it, and a source without one gives an asterisk.
    const Case cases[] = {
        {"a mate ended '*'", "[Event \"Chess for two\"]\n[Result \"*\"]\n\n" + foolsMate + " *\n",
         4, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "*"},
        {"a mate tagged with the loser's result",
         "[Event \"?\"]\n[Result \"1-0\"]\n\n" + foolsMate + " 1-0\n", 4,
         "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "1-0"},
        {"a stalemate ended '*'", "[Event \"?\"]\n\n" + stalemate + " *\n", 19,
         "5bnr/4p1pq/4Qpkr/7p/7P/4P3/PPPP1PP1/RNB1KBNR b KQ - 2 10", "*"},
        {"a pasted move list without tags or result", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n", 6,
         "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4", "*"},
        {"the same after a comment line", "% pasted\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n", 6,
         "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4", "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory data;
        const auto out = data.path() / "out.pgn";
        const ToolRun run = replayPgnText(data, c.pgn, out);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(jsonField(run.output, "movesPlayed"), std::to_string(c.played));
        EXPECT_EQ(jsonField(run.output, "fen"), "\"" + std::string(c.fen) + "\"");
        EXPECT_NE(readFile(out).find("[Result \"" + std::string(c.result) + "\"]"),
                  std::string::npos)
            << readFile(out);
    }
}

TEST(Pgn, AGameFromASetUpPositionWritesNothingAndAPgnFileGivenAsAScriptIsNamedSo)
{
    DataDirectory data;
    const auto game = data.path() / "game.pgn", out = data.path() / "out.pgn";
    data.write("game.pgn", "[Event \"?\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
                           "[FEN \"bqnbrknr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKNR w KQkq - 0 1\"]\n"
                           "[Result \"*\"]\n\n1. e4 e5 *\n");
    // An output file already there shows whether the refusal comes before the file is opened for
    // writing; it must keep its text.
    data.write("out.pgn", "a game kept\n");
    ToolRun run = replay(data, "--pgn " + game.string() + " --pgn-out " + out.string());
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.errors.find(out.string() + " is not written: the game of " + game.string() +
                              " begins from a set-up position"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(readFile(out), "a game kept\n");

    // The same file is now passed without --pgn and so taken as a script. The tool has to notice
    // this and name the option that plays it.
    run = replay(data, game.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(game.string() +
                              " looks like a PGN file, not a script: play it "
                              "with --pgn " +
                              game.string()),
              std::string::npos)
        << run.errors;
}

TEST(Pgn, AFileThatIsNotAGameEndsWithStatusTwoAndSaysWhy)
{
    struct Case {
        const char* name;
        const char* pgn;  // nullptr: no file
        const char* arguments;
        const char* message;
    };
    // Two of the messages quote pgn-extract word for word, so they depend on how the installed
    // program phrases its complaints.
    const Case cases[] = {
        {"text that is no PGN", "this is not [ pgn at all { unclosed\n", "",
         "game.pgn is not readable PGN; pgn-extract says:\n  line 1: Unknown move text a."},
        {"an unbalanced variation", "[Event \"?\"]\n\n1. e4 e5 2. Nf3 Nc6 ) 3. Bb5 *\n", "",
         "game.pgn is not readable PGN; pgn-extract says:\n  line 3: Too many ')' found."},
        {"a line of over a megabyte", nullptr, "",
         "game.pgn is not readable PGN: line 2 is longer"},
        {"an empty file", "", "", "game.pgn has no game 1"},
        {"a game number past the last game", "[Event \"?\"]\n\n1. e4 e5 *\n", "--game 2",
         "game.pgn has no game 2"},
        {"no file", nullptr, "", "cannot read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory data;
        // A null text has two meanings, told apart by the case's name: one beginning with "a line"
        // gets a generated file, the other gets none. Renaming that case would leave its file
        // unwritten. The generated second line is one character longer than 1048576.
        if (c.pgn)
            data.write("game.pgn", c.pgn);
        else if (std::string(c.name).starts_with("a line"))
            data.write("game.pgn", "[Event \"?\"]\n" + std::string((1 << 20) + 1, 'x') + "\n");
        const ToolRun run =
            replay(data, "--pgn " + (data.path() / "game.pgn").string() + " " + c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // Standard output stays empty, so a caller that reads JSON from it never gets half a
        // report.
        EXPECT_EQ(run.output, "");
    }
}

TEST(Pgn, AScriptedGameIsKeptWithTheResultOfItsWinnerLine)
{
    // Fool's mate: 1. f3 e5 2. g4 Qh4#.
    const std::string foolsMate =
        "left 6 5\nright 5 5\nleft 1 4\nright 3 4\nleft 6 6\nright 4 6\nleft 0 3\nright 4 7\n";
    struct Case {
        const char* name;
        // Squares are given as row and column, rows from Black's back rank and columns from the
        // a-file. The left button names the square moved from and the right one the target: left 6
        // 5, right 5 5 is f2 to f3.
        std::string script;
        const char* moves;
    };
    // Giving up counts as a loss only once a check is on record: after the mate it yields 0-1,
    // after 1. e4 alone an asterisk. When a script starts a second game, only the moves of that
    // one are in the output.
    const Case cases[] = {
        {"given up after a check, recorded on a day",
         "# chess --record, 2025.06.01 10:00:00\n" + foolsMate + "key esc\n",
         "1. f3 e5 2. g4 Qh4# 0-1"},
        {"given up with no check on record", "left 6 4\nright 4 4\nkey esc\n", "1. e4 *"},
        {"still in play", foolsMate, "1. f3 e5 2. g4 Qh4# *"},
        {"a refused move and a move into check left out",
         // e2-e5 refused; 1. e4 f5 2. Qh5+ and the king's step into the queen's file taken back
         "left 6 4\nright 3 4\nleft 6 4\nright 4 4\nleft 1 5\nright 3 5\nleft 7 3\nright 3 7\n"
         "left 0 4\nright 1 5\nleft 1 6\nright 2 6\n",
         "1. e4 f5 2. Qh5+ g6 *"},
        {"the new-game key begins another game",
         "left 6 4\nright 4 4\nmove 10 10\nkey n\nleft 6 3\nright 4 3\n", "1. d4 *"},
        {"a restart after a game's end",
         foolsMate + "key esc\nkey y\nwait 2\nleft 6 4\nright 4 4\nleft 1 4\nright 3 4\n",
         "1. e4 e5 *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory data;
        data.write("script.txt", c.script);
        const auto out = data.path() / "out.pgn";
        const ToolRun run =
            replay(data, "--pgn-out " + out.string() + " " + (data.path() / "script.txt").string());
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string written = readFile(out);
        // The blank line before and the newline after pin the whole move text, so a refused move
        // or one of an earlier game left in it would fail the search.
        EXPECT_NE(written.find(std::string("\n\n") + c.moves + "\n"), std::string::npos)
            << written << run.errors;
        // The last word of the expected moves is the result, and the tag has to agree with it: "1.
        // e4 *" gives the asterisk.
        const std::string result = std::string(c.moves).substr(std::string(c.moves).rfind(' ') + 1);
        EXPECT_NE(written.find("[Result \"" + result + "\"]"), std::string::npos) << written;
        // The header line of a recorded script carries the day it was played, which has to reach
        // the date tag.
        if (c.script.starts_with("# chess --record")) {
            EXPECT_NE(written.find("[Date \"2025.06.01\"]"), std::string::npos) << written;
        }
    }
}
