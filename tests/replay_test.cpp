// The replay tool as a user runs it: a script in, the state as JSON and
// screenshots out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <png.h>
#include <sstream>

#include "platform/script/input_script.h"
#include "support.h"

namespace {

// What one run of the tool leaves behind: its standard output, where the JSON state appears, and
// its exit status. The error output is not kept here.
struct ReplayRun {
    std::string output;
    int status = 0;
};

// Runs the built tool through the shell with the data directory serving three purposes: it holds
// the game's files, the script and the screenshots. The script is written afresh under one name,
// so a test may call this repeatedly on the same directory; files removed or pictures taken
// between calls stay that way.
ReplayRun replay(const DataDirectory& data, const std::string& script,
                 const std::string& options = "")
{
    data.write("script.txt", script);
    const std::string command = std::string(CHESS_REPLAY) + " --data " + data.path().string() +
                                " --shot-dir " + data.path().string() + " " + options + " " +
                                (data.path() / "script.txt").string() + " 2>/dev/null";
    ReplayRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    // Read until the pipe is at its end before closing it. A tool with more output than the pipe
    // holds would otherwise block or be cut off, and its status would not be its own.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    // pclose gives a wait status, not the exit code; the macro takes the code out of it.
    run.status = WEXITSTATUS(pclose(pipe));
    return run;
}

// The pixels of an indexed PNG, as colour indices.
std::vector<std::uint8_t> pngIndices(const std::filesystem::path& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    // A picture that was never written gives an empty vector, so the caller's check of the size
    // fails instead of this function.
    if (!file)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> pixels;
    // libpng reports an error by jumping back to this setjmp with a value other than 0. The block
    // is then skipped and the clean-up below runs on both ways out.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // Only an 8-bit palette picture of 320 x 200 is read. There a row is exactly 320 bytes,
        // one colour index each, and no transformation is asked for that would turn indices into
        // colours. Another format leaves the vector empty.
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
            png_get_image_width(png, info) == 320 && png_get_image_height(png, info) == 200 &&
            png_get_bit_depth(png, info) == 8) {
            pixels.resize(320 * 200);
            for (int y = 0; y < 200; ++y)
                png_read_row(png, pixels.data() + 320 * y, nullptr);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return pixels;
}

// The colour bytes of a square picture file (20 x 20).
std::vector<std::uint8_t> squarePicture(const DataDirectory& data, const std::string& name)
{
    std::ifstream in(data.path() / (name + ".PIC"), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The 400 colour bytes start at offset 11, so a usable file has at least 11 + 400 = 411 bytes.
    // A missing or shorter one gives an empty vector.
    return bytes.size() >= 411 ? std::vector<std::uint8_t>(bytes.begin() + 11, bytes.begin() + 411)
                               : std::vector<std::uint8_t>{};
}

}  // namespace

TEST(Replay, AnEmptyScriptShowsTheStartPositionPixelForPixel)
{
    DataDirectory data;
    const ReplayRun run = replay(data, "shot board\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(
                  "\"board\": [\n    [8, 4, 6, 12, 10, 6, 4, 8],\n    [2, 2, 2, 2, 2, 2, 2, 2],\n"
                  "    [1, 0, 1, 0, 1, 0, 1, 0],"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[9, 5, 7, 13, 11, 7, 5, 9]\n  ]"), std::string::npos);
    EXPECT_NE(run.output.find("\"currentPlayer\": \"1\""), std::string::npos);
    EXPECT_NE(run.output.find("\"ended\": \"waiting\""), std::string::npos);
    EXPECT_NE(run.output.find("\"? Player  1 ?"), std::string::npos);

    const auto shot = pngIndices(data.path() / "board.png");
    // 320 * 200 indices. This must stop the test, since the loops below index the picture without
    // further checks.
    ASSERT_EQ(shot.size(), 64000u);
    const char* names[] = {"rook2", "knight2", "bishop2", "queen2",
                           "king2", "bishop2", "knight2", "rook2"};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            // The top left square is light. The digit ends the picture's name and is also the code
            // of an empty square in the JSON: 1 for light, 0 for dark.
            const int light = (row + col) % 2 == 0;
            std::string name = light ? "wsq" : "bsq";
            if (row == 0)
                name = std::string(names[col]) + std::to_string(light);
            else if (row == 1 || row == 6)
                name = std::string(row == 1 ? "pawn2" : "pawn1") + std::to_string(light);
            else if (row == 7)
                name = std::string(names[col]).replace(std::string(names[col]).size() - 1, 1, "1") +
                       std::to_string(light);
            const auto picture = squarePicture(data, name);
            ASSERT_EQ(picture.size(), 400u) << name;
            // The board's corner is at x 131, y 20 and a square is 20 pixels wide and high. The
            // last pixel of row 7, column 7 is thus x 290, y 179. The first difference ends the
            // test, which spares a report for each further pixel.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_EQ(shot[(20 + 20 * row + y) * 320 + 131 + 20 * col + x],
                              picture[20 * y + x])
                        << name << " at " << row << ", " << col;
        }
}

TEST(Replay, AMoveIsReportedAndAFatalErrorEndsWithItsMessage)
{
    DataDirectory data;
    // The left line names the square the pawn leaves and the right line the one it reaches. In the
    // JSON the 3 moves from row 6 to row 4 of column 4, and the square left behind shows 1, as it
    // is light.
    ReplayRun run = replay(data, "left 6 4\nright 4 4\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("[1, 0, 1, 0, 3, 0, 1, 0],"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[3, 3, 3, 3, 1, 3, 3, 3],"), std::string::npos);
    EXPECT_NE(run.output.find("\"currentPlayer\": \"2\""), std::string::npos);
    EXPECT_NE(run.output.find("\"? Player  2 ?"), std::string::npos);

    run = replay(data, "move 10 10\nkey esc\nkey n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\"ended\": \"endProgram\""), std::string::npos) << run.output;

    // The directory is shared by the runs of this test, so the picture goes after those that need
    // it. Even an empty script then ends with status 1, and the JSON still carries the message.
    data.remove("knight11.PIC");
    run = replay(data, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\"ended\": \"File not found: knight11.PIC\""), std::string::npos)
        << run.output;

    // The picture is still missing, yet the status is 2 and not 1: a script that cannot be read is
    // reported ahead of a fault in the data files.
    run = replay(data, "jump 1 2\n");
    EXPECT_EQ(run.status, 2);
    run = replay(data, "shot ../outside\n");
    EXPECT_EQ(run.status, 2);
}

namespace {

// The board rows of the replay's JSON, as the text of a FEN's piece
// placement (rank 8 first), so that it compares with a chess tool's FEN.
std::string placementOf(const std::string& json)
{
    // Indexed by the board code: from 2 on, even codes are player 2's pieces in lower case and odd
    // ones player 1's in capitals. Codes 0 and 1 are empty squares.
    static const char pieces[] = "..pPnNbBrRkKqQ";
    const std::size_t start = json.find("\"board\": [");
    const std::size_t end = json.find("]\n  ]", start);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    // The opening text is 10 characters long, and the end mark begins at the last row's bracket,
    // so what remains is the cells with the brackets and commas between them.
    std::istringstream cells(json.substr(start + 10, end - start - 10));
    std::string placement;
    int column = 0, empty = 0;
    for (std::string item; cells >> item;) {
        // Splitting at white space leaves items such as "[8,". The bracket is skipped here, and
        // stoi stops at the comma.
        const std::string digits = item.substr(item.find_first_of("0123456789"));
        const int code = std::stoi(digits);
        if (code >= 2 && code <= 13) {
            // A run of empty squares is written as its length once a piece or the row's end closes
            // it: 1, 0, 1, 0, 3, 0, 1, 0 becomes "4P3".
            if (empty)
                placement += std::to_string(empty);
            empty = 0;
            placement += pieces[code];
        } else {
            ++empty;
        }
        if (++column == 8) {
            if (empty)
                placement += std::to_string(empty);
            placement += '/';
            column = empty = 0;
        }
    }
    // Drops the slash after the last row. With no cells read, the length wraps round to the
    // largest value and substr still gives an empty string.
    return placement.substr(0, placement.size() - 1);
}

}  // namespace

// Games from the chess literature clicked through the whole program, with a
// move that ignores a check tried and taken back in each. Together they
// castle on both sides, give check and mate. The final positions are those
// pgn-extract gives for the games' last moves.
TEST(Replay, GamesFromTheLiteratureEndInTheirFinalPositions)
{
    const struct {
        const char* script;
        const char* placement;
    } games[] = {
        {"opera_game.txt", "1n1Rkb1r/p4ppp/4q3/4p1B1/4P3/8/PPP2PPP/2K5"},
        {"lasker_thomas.txt", "rn3r2/pbppq1p1/1p2pN2/8/3P2NP/6P1/PPPKBP1R/R5k1"},
        {"evergreen_game.txt", "1r3kr1/pbpBBp1p/1b3P2/8/8/2P2q2/P4PPP/3R2K1"},
    };
    DataDirectory data;
    for (const auto& game : games) {
        SCOPED_TRACE(game.script);
        std::ifstream in(std::string(CHESS_SOURCE_DIR) + "/tests/games/" + game.script);
        const std::string script{std::istreambuf_iterator<char>(in), {}};
        // A game file that cannot be opened reads as empty, and an empty script is a valid one;
        // without this check the failure would look like a wrong final position.
        ASSERT_FALSE(script.empty());
        const ReplayRun run = replay(data, script);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(placementOf(run.output), game.placement);
        // Mate: player 2 to move, in check.
        EXPECT_NE(run.output.find("\"currentPlayer\": \"2\""), std::string::npos);
        EXPECT_NE(run.output.find("\"playerInCheck\": \"2\""), std::string::npos);
    }
}

TEST(Replay, EveryRefusedScriptLineSaysWhy)
{
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"left 8 0", "row 8 is off the board (0 to 7)"},
        {"right 3 -1", "column -1 is off the board (0 to 7)"},
        {"both 3", "both needs a column"},
        {"left x 2", "row 'x' is not a whole number"},
        {"left 1 2 3", "'3' after the end of a left line"},
        {"leftxy 320 5", "x 320 is off the screen (0 to 319)"},
        {"move 1 200", "y 200 is off the screen (0 to 199)"},
        {"pointer 640 1", "x 640 is outside the mouse driver's range (0 to 639)"},
        {"buttons 4", "buttons 4 is no state of the mouse buttons (0 to 3)"},
        {"key", "key needs a key name"},
        {"key f11", "no key is named 'f11' (a character, esc, enter,"},
        {"key ab", "no key is named 'ab'"},
        {"wait -1", "'-1' is not a number of seconds, 0 or more"},
        {"wait 1e13", "'1e13' is not a number of seconds, 0 or more"},
        {"shot ../board", "the picture name '../board' may hold only letters, digits,"},
        {"jump 1 2", "'jump' is no script word (left, right, both,"},
        {"at x key n", "the time 'x' is not a number of seconds, 0 or more"},
        {"at 1 key n\nat 0.5 key y", "the time 0.5 is before that of the event before"},
    };
    for (const auto& c : cases) {
        const std::string script = std::string("wait 0\n") + c.line + "\n";
        const std::string lastLine = script.substr(script.rfind('\n', script.size() - 2) + 1);
        const int number = static_cast<int>(std::count(script.begin(), script.end(), '\n'));
        try {
            parseInputScript(script);
            ADD_FAILURE() << c.line << ": read without a fault";
        } catch (const ScriptError& error) {
            const std::string expected = "script line " + std::to_string(number) + ": " +
                                         lastLine.substr(0, lastLine.size() - 1) + ": " + c.reason;
            // Compares the beginning only, so a reason in the table may stop before the list of
            // allowed words or characters that follows it.
            EXPECT_EQ(error.message.substr(0, expected.size()), expected) << c.line;
        }
    }
}

TEST(Replay, KeyNamesAreReadInAnyCaseWithTheirCommonAliases)
{
    const struct {
        const char* name;
        const char* same;
    } cases[] = {
        {"F1", "f1"},        {"Esc", "esc"},     {"escape", "esc"},    {"ESCAPE", "esc"},
        {"return", "enter"}, {"Enter", "enter"}, {"PageUp", "pageup"},
    };
    for (const auto& c : cases) {
        // Two empty results would compare equal below, so the plain name must first be shown to
        // give a key.
        EXPECT_FALSE(scriptKey(c.same).empty()) << c.same;
        EXPECT_EQ(scriptKey(c.name), scriptKey(c.same)) << c.name;
    }
    // One character is that character, in its case.
    EXPECT_EQ(scriptKey("N"), "N");
    EXPECT_EQ(scriptKey("n"), "n");
}

TEST(Replay, TheCommandLineAsAUnixToolHasIt)
{
    DataDirectory data;
    const std::string tool = CHESS_REPLAY;
    // Unlike replay(), this keeps the error output, in a file apart from the standard output, so
    // that each can be checked for what belongs there. The file is read after pclose, when the
    // tool has finished writing it.
    const auto run = [&](const std::string& arguments) {
        const auto errors = data.path() / "errors.txt";
        ReplayRun result;
        FILE* pipe = popen((tool + " " + arguments + " 2>" + errors.string()).c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.output.append(buffer, n);
        result.status = WEXITSTATUS(pclose(pipe));
        std::ifstream in(errors);
        return std::pair(result, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    for (const char* help : {"--help", "-h"}) {
        const auto [result, errors] = run(help);
        EXPECT_EQ(result.status, 0) << help;
        EXPECT_TRUE(result.output.starts_with("usage: chess-replay ")) << result.output;
        EXPECT_NE(result.output.find("--pgn-out FILE"), std::string::npos);
        EXPECT_EQ(errors, "");
    }
    const auto [version, versionErrors] = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with("chess-replay ")) << version.output;
    // The version starts at 13, the length of "chess-replay " with its space; from there on only
    // digits, dots and line ends may follow.
    EXPECT_EQ(version.output.find_first_not_of("0123456789.\n", 13), std::string::npos)
        << version.output;
    // Wrong arguments end with status 2, nothing on standard output and a message that starts with
    // the tool's name. The test creates none of the files named here, as the faults lie in the
    // arguments themselves.
    const struct {
        const char* arguments;
        const char* error;
    } bad[] = {
        {"", "nothing to play: give a script"},
        {"--bogus script.txt", "unknown option '--bogus'"},
        {"--data", "--data needs a value"},
        {"a.txt b.txt", "one script only: 'a.txt' and 'b.txt'"},
        {"--pgn a.pgn b.txt", "a script and --pgn cannot be played together"},
        {"--pgn a.pgn --game 0", "--game needs a game number from 1, not '0'"},
        {"--game 2 b.txt", "--game goes with --pgn"},
    };
    for (const auto& c : bad) {
        const auto [result, errors] = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.arguments;
        EXPECT_EQ(result.output, "") << c.arguments;
        // rfind limited to position 0 can match at the very start only, so this tests for a
        // prefix.
        EXPECT_EQ(errors.rfind(std::string("chess-replay: ") + c.error, 0), 0u) << errors;
    }
}
