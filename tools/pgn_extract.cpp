// Reading and writing PGN through pgn-extract: it knows the notation, turns
// moves into squares and gives the position after each; this file only runs
// it and reads its plain output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pgn.h"
#include "platform/machine/file_reader.h"
#include "platform/machine/file_writer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A scratch directory, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "chess-pgn-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw PgnError{"cannot make a scratch directory in " +
                           fs::temp_directory_path().string()};
        directory = pattern;
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    fs::path operator/(const std::string& name) const { return directory / name; }

private:
    fs::path directory;
};

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Output {
    std::string text, diagnostics;
};

// Runs pgn-extract with the arguments, its output and diagnostics caught.
Output pgnExtract(const std::vector<std::string>& arguments, const ScratchDirectory& scratch)
{
    const std::string program =
        fs::exists("/usr/games/pgn-extract") ? "/usr/games/pgn-extract" : "pgn-extract";
    const fs::path outPath = scratch / "out", logPath = scratch / "log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed =
        posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 127)
        throw PgnError{"cannot run pgn-extract (scripts/setup installs it)"};
    return {readWhole(outPath), readWhole(logPath)};
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// What pgn-extract said about one game: a move it could not make, and any
// other complaint, which means the file is broken.
struct Diagnosis {
    std::string failedMove, failedReason;
    std::vector<std::string> complaints;
};

Diagnosis diagnose(const std::string& diagnostics)
{
    // A failed move reads: the reason, "File F: Line number: L",
    // "Failed to make move 13. Nf3 in the game:", the board in eight lines,
    // a blank line, the players and the event, "File F: Line number: L".
    const std::string failed = "Failed to make move ", inGame = " in the game:";
    const std::vector<std::string> lines = linesOf(diagnostics);
    Diagnosis found;
    std::vector<bool> explained(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (startsWith(line, "File ") && line.find(": Line number: ") != std::string::npos)
            explained[i] = true;
        if (!startsWith(line, failed) || line.size() < failed.size() + inGame.size() ||
            line.compare(line.size() - inGame.size(), inGame.size(), inGame) != 0)
            continue;
        if (found.failedMove.empty()) {
            found.failedMove =
                line.substr(failed.size(), line.size() - failed.size() - inGame.size());
            if (i >= 2)
                found.failedReason = lines[i - 2];
        }
        if (i >= 2)
            explained[i - 2] = true;
        for (std::size_t j = i; j < lines.size() && j <= i + 10; ++j)
            explained[j] = true;
    }
    // A complaint follows the line that says where it is.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (explained[i] || lines[i].empty())
            continue;
        std::string where;
        if (const std::size_t at = i > 0 ? lines[i - 1].find(": Line number: ") : std::string::npos;
            at != std::string::npos && startsWith(lines[i - 1], "File "))
            where = "line " + lines[i - 1].substr(at + 15) + ": ";
        found.complaints.push_back(where + lines[i]);
    }
    return found;
}

const std::vector<std::string> plainMoves = {
    "-s", "--keepbroken", "-C", "-N", "-V", "--nomovenumbers", "--noresults", "-w", "100000"};

// The move text of game `number` in the output format given; tags and
// comments other than the positions are left out.
Output oneGame(const std::string& path, int number, const std::vector<std::string>& format,
               const ScratchDirectory& scratch)
{
    std::vector<std::string> arguments = plainMoves;
    arguments.insert(arguments.end(), format.begin(), format.end());
    arguments.insert(arguments.end(), {"--stopafter", std::to_string(number), "--selectonly",
                                       std::to_string(number), path});
    return pgnExtract(arguments, scratch);
}

struct GameText {
    std::string moves;
    bool setUp = false;  // a FEN tag: the game begins from another position
};

// The move text of the output without its tag lines; empty optional when
// the output holds no game.
std::optional<GameText> gameText(const std::string& output)
{
    bool tagged = false;
    GameText text;
    for (const std::string& line : linesOf(output)) {
        if (startsWith(line, "[")) {
            tagged = true;
            text.setUp = text.setUp || startsWith(line, "[FEN ");
        } else {
            text.moves += line + "\n";
        }
    }
    return tagged ? std::optional<GameText>(text) : std::nullopt;
}

std::string moveNumber(std::size_t ply)
{
    return std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? "." : "...");
}

}  // namespace

PgnGame readPgnGame(const std::string& path, int number)
{
    // Only a regular file of a sane size goes to pgn-extract: a FIFO would
    // hang it, a device or a huge file would have it eat the memory.
    if (const std::string problem = fileProblem(path, pgnFileLimit); !problem.empty())
        throw PgnError{"cannot read " + path + ": " + problem};
    // A file name that begins with '-' is no option of pgn-extract's.
    const std::string file = path.rfind('-', 0) == 0 ? "./" + path : path;
    ScratchDirectory scratch;
    const Output squares = oneGame(file, number, {"-Wuci", "--fencomments"}, scratch);
    const Output texts = oneGame(file, number, {"-W"}, scratch);
    // pgn-extract stops after game N; what it said before game N began is
    // what it says when stopping after game N - 1.
    std::string diagnostics = squares.diagnostics;
    if (number > 1) {
        const Output before = oneGame(file, number - 1, {"-Wuci"}, scratch);
        if (startsWith(diagnostics, before.diagnostics))
            diagnostics.erase(0, before.diagnostics.size());
    }
    const Diagnosis diagnosis = diagnose(diagnostics);
    if (!diagnosis.complaints.empty()) {
        std::string message = path + " is not readable PGN; pgn-extract says:";
        for (std::size_t i = 0; i < diagnosis.complaints.size() && i < 6; ++i)
            message += "\n  " + diagnosis.complaints[i];
        throw PgnError{message};
    }
    const auto squareText = gameText(squares.text), moveTexts = gameText(texts.text);
    if (!squareText || !moveTexts)
        throw PgnError{path + " has no game " + std::to_string(number)};

    PgnGame game;
    game.setUp = squareText->setUp;
    std::istringstream words(squareText->moves), textWords(moveTexts->moves);
    for (std::string word; words >> word;) {
        if (word == "{") {
            // The position after the move before: "{ FEN }".
            std::string fen, part;
            while (words >> part && part != "}")
                fen += (fen.empty() ? "" : " ") + part;
            if (!game.moves.empty())
                game.moves.back().fen = fen;
            continue;
        }
        PgnMove move;
        move.number = moveNumber(game.moves.size());
        move.uci = word;
        for (char& c : move.uci)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!(textWords >> move.text))
            move.text = word;
        game.moves.push_back(move);
    }
    for (const PgnMove& move : game.moves)
        if (move.uci.size() < 4 || move.uci.size() > 5 || move.fen.empty())
            throw PgnError{path + ": pgn-extract gave an unexpected move " + move.uci};
    game.unplayable = diagnosis.failedMove;
    game.unplayableReason = diagnosis.failedReason;
    return game;
}

PgnWritten writePgnGame(const std::string& path, const std::vector<std::string>& uciMoves,
                        const std::string& result, const std::string& date)
{
    ScratchDirectory scratch;
    std::ofstream in(scratch / "moves.pgn");
    in << "[Event \"Chess for two\"]\n[Site \"?\"]\n[Date \"" << date << "\"]\n[Round \"-\"]\n"
       << "[White \"Player 1\"]\n[Black \"Player 2\"]\n[Result \"" << result << "\"]\n\n";
    for (std::size_t i = 0; i < uciMoves.size(); ++i)
        in << uciMoves[i] << (i % 8 == 7 ? "\n" : " ");
    in << result << "\n";
    in.close();
    if (!in)
        throw PgnError{"cannot write " + (scratch / "moves.pgn").string()};
    const Output out = pgnExtract(
        {"-s", "--keepbroken", "-Wsan", "-7", (scratch / "moves.pgn").string()}, scratch);
    const Diagnosis diagnosis = diagnose(out.diagnostics);
    // pgn-extract ends a game with its result; without it, its output was cut
    // (a full scratch directory), and a cut game is not written.
    if (out.text.find("[Event ") == std::string::npos)
        throw PgnError{"pgn-extract gave no game (" +
                       (diagnosis.complaints.empty() ? std::string("no output")
                                                     : diagnosis.complaints.front()) +
                       "); " + path + " is left as it was"};
    const auto last = out.text.find_last_not_of(" \r\n");
    if (diagnosis.failedMove.empty() &&
        (last == std::string::npos || last + 1 < result.size() ||
         out.text.compare(last + 1 - result.size(), result.size(), result) != 0))
        throw PgnError{"pgn-extract's output is cut short; is there room in " +
                       fs::temp_directory_path().string() + "?"};
    if (const std::string error = writeWholeFile(path, out.text); !error.empty())
        throw PgnError{error};
    PgnWritten written;
    written.moves = uciMoves.size();
    if (!diagnosis.failedMove.empty()) {
        // "13. Nf3": the move number tells how many moves came before it.
        const std::string& failed = diagnosis.failedMove;
        const std::size_t moveNumber = std::strtoul(failed.c_str(), nullptr, 10);
        const bool black = failed.find("...") != std::string::npos;
        written.moves = moveNumber >= 1 ? 2 * (moveNumber - 1) + (black ? 1 : 0) : 0;
        written.problem = failed + ": " + diagnosis.failedReason;
    }
    return written;
}
