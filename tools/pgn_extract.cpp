// Reading and writing PGN through pgn-extract: it knows the notation, turns
// moves into squares and gives the position after each; this file only runs
// it, reads its plain output, and first puts the few forms of other programs
// that pgn-extract cannot read into forms it reads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
        throw PgnError{"cannot run pgn-extract: install the Debian package pgn-extract "
                       "(sudo apt install pgn-extract)"};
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
        // Warnings, not faults: the game is read, its result as the file has
        // it (a game played on after a mate, or ended "*" when the players
        // stopped at it, is still a game).
        if (startsWith(line, "Inconsistent result strings") ||
            (startsWith(line, "Warning: Result of ") &&
             line.find(" is inconsistent with ") != std::string::npos)) {
            explained[i] = true;
            if (i + 1 < lines.size())
                explained[i + 1] = true;  // the players and the event
        }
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

bool isResult(const std::string& word)
{
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// The move text without the suffix "e.p." of a capture in passing ("exd6
// e.p.", "exd6e.p."): after a pawn's arrival on the third or sixth rank.
std::string withoutEnPassantSuffix(std::string text)
{
    std::size_t at = text.find("e.p.");
    while (at != std::string::npos) {
        std::size_t start = at;
        while (start > 0 && std::isspace(static_cast<unsigned char>(text[start - 1])))
            --start;
        if (start >= 2 && text[start - 2] >= 'a' && text[start - 2] <= 'h' &&
            (text[start - 1] == '3' || text[start - 1] == '6')) {
            text.erase(start, at + 4 - start);
            at = text.find("e.p.", start);
        } else {
            at = text.find("e.p.", at + 4);
        }
    }
    return text;
}

// A line of a PGN file is at most this long, its runs of blanks cut short.
constexpr std::size_t pgnLineLimit = 1u << 20;
constexpr std::size_t blankRunLimit = 64;

// One line of the file without its line end, read in bounded memory: a run
// of blanks longer than blankRunLimit keeps only its first ones (a file of
// nothing but spaces is one short line), and a line longer than
// pgnLineLimit is refused. False at the end of the file.
bool readPgnLine(std::istream& in, std::string& line, std::size_t number)
{
    line.clear();
    std::streambuf* const buffer = in.rdbuf();
    std::size_t blanks = 0;
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n')
            return true;
        blanks = c == ' ' || c == '\t' ? blanks + 1 : 0;
        if (blanks > blankRunLimit)
            continue;
        if (line.size() == pgnLineLimit)
            throw PgnError{"line " + std::to_string(number) + " is longer than " +
                           std::to_string(pgnLineLimit >> 20) + " MB: no PGN file has such lines"};
        line += static_cast<char>(c);
    }
    in.setstate(std::ios::eofbit);
    return any;
}

// What pgn-extract 19.04 cannot read, as other programs write it, put into a
// form it reads, line for line so that the line numbers it names still hold:
// - a tag name with a character other than a letter, a digit or '_' (GNOME
//   Chess's "X-GNOME-ClockType") splits the game apart: '_' takes its place;
// - a ';' comment to the end of the line: made a brace comment;
// - the suffix "e.p." of a capture in passing: left out;
// - move text that ends without a result: the result of the Result tag is
//   added after the last move, or "*" where there is none (a move list
//   pasted without tags).
// Returns the tag names it changed.
std::set<std::string> rewriteForPgnExtract(std::istream& in, std::ostream& out)
{
    std::set<std::string> renamed;
    bool inComment = false;           // within { }
    bool moves = false;               // move text since the game's tags
    bool ended = false;               // its last word a result
    std::string tagResult;            // the result of the game's Result tag, if it has one
    std::optional<std::string> held;  // the line before, not yet written
    const auto endGame = [&] {
        if (moves && !ended && held)
            *held += " " + (tagResult.empty() ? std::string("*") : tagResult);
        moves = ended = false;
        tagResult.clear();
    };
    const auto emit = [&](std::string line) {
        if (held)
            out << *held << '\n';
        held = std::move(line);
    };
    std::string line;
    for (std::size_t number = 1; readPgnLine(in, line, number); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (!inComment && !line.empty() && line[0] == '%') {
            emit(line);  // an escape line, which PGN readers pass over
            continue;
        }
        if (!inComment && first != std::string::npos && line[first] == '[') {
            if (moves)
                endGame();  // a new game's tags
            const std::size_t start = line.find_first_not_of(" \t", first + 1);
            const std::size_t end =
                start == std::string::npos ? start : line.find_first_of(" \t\"", start);
            if (start != std::string::npos && end != std::string::npos) {
                std::string name = line.substr(start, end - start);
                if (name == "Result") {
                    const std::size_t open = line.find('"', end), close = line.rfind('"');
                    const std::string value =
                        open < close ? line.substr(open + 1, close - open - 1) : "";
                    tagResult = isResult(value) ? value : "*";
                }
                for (char& c : name)
                    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                        c = '_';
                if (name != line.substr(start, end - start)) {
                    renamed.insert(name);
                    line.replace(start, end - start, name);
                }
            }
            emit(line);
            continue;
        }
        std::string written, plain;  // the line as written; a stretch outside comments
        const auto takePlain = [&] {
            plain = withoutEnPassantSuffix(plain);
            std::istringstream words(plain);
            for (std::string word; words >> word;) {
                std::erase(word, '(');
                std::erase(word, ')');
                if (!word.empty()) {
                    moves = true;
                    ended = isResult(word);
                }
            }
            written += plain;
            plain.clear();
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (inComment) {
                written += c;
                inComment = c != '}';
            } else if (c == '{') {
                takePlain();
                written += c;
                inComment = true;
            } else if (c == ';') {
                takePlain();
                std::string rest = line.substr(i + 1);
                std::erase(rest, '}');
                written += "{" + rest + "}";
                break;
            } else {
                plain += c;
            }
        }
        takePlain();
        emit(written);
    }
    endGame();
    if (held)
        out << *held << '\n';
    return renamed;
}

// The tags of pgn-extract's output of one game: [Name "value"] lines.
std::vector<PgnTag> tagsOf(const std::string& output)
{
    std::vector<PgnTag> tags;
    for (const std::string& line : linesOf(output)) {
        const std::size_t space = line.find(' '), open = line.find('"'), close = line.rfind('"');
        if (!startsWith(line, "[") || space == std::string::npos || open != space + 1 ||
            close <= open)
            continue;
        tags.push_back({line.substr(1, space - 1), line.substr(open + 1, close - open - 1)});
    }
    return tags;
}

std::string moveNumber(std::size_t ply)
{
    return std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? "." : "...");
}

}  // namespace

PgnGame readPgnGame(const std::string& path, int number)
{
    // Only a regular file of a sane size is read: a FIFO would hang the
    // reading, a device or a huge file would eat the memory.
    if (const std::string problem = fileProblem(path, pgnFileLimit); !problem.empty())
        throw PgnError{"cannot read " + path + ": " + problem};
    std::ifstream source(path, std::ios::binary);
    if (!source)
        throw PgnError{"cannot read " + path};
    ScratchDirectory scratch;
    const std::string file = (scratch / "game.pgn").string();
    std::ofstream copy(file, std::ios::binary);
    std::set<std::string> renamed;
    try {
        renamed = rewriteForPgnExtract(source, copy);
    } catch (const PgnError& error) {
        throw PgnError{path + " is not readable PGN: " + error.message};
    }
    copy.close();
    if (source.bad() || !copy)
        throw PgnError{"cannot read " + path + " into " + file};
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
    for (PgnTag& tag : tagsOf(texts.text))
        if (!renamed.contains(tag.name))
            game.tags.push_back(std::move(tag));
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

std::vector<PgnTag> scriptGameTags(const std::string& result, const std::string& date)
{
    return {{"Event", "Chess for two"}, {"Site", "?"},         {"Date", date},    {"Round", "-"},
            {"White", "Player 1"},      {"Black", "Player 2"}, {"Result", result}};
}

std::vector<PgnTag> sourceGameTags(const std::vector<PgnTag>& source, const std::string& ownResult,
                                   bool wholeGamePlayed)
{
    std::vector<PgnTag> tags;
    bool hasResult = false;
    for (const PgnTag& tag : source) {
        if (tag.name == "FEN" || tag.name == "SetUp" || tag.name == "PlyCount")
            continue;
        tags.push_back(tag);
        if (tag.name == "Result") {
            hasResult = true;
            if (!wholeGamePlayed || !isResult(tag.value) || tag.value == "*")
                tags.back().value = ownResult;
        }
    }
    if (!hasResult)
        tags.push_back({"Result", ownResult});
    return tags;
}

PgnWritten writePgnGame(const std::string& path, const std::vector<std::string>& uciMoves,
                        const std::vector<PgnTag>& tags)
{
    std::string result = "*";
    for (const PgnTag& tag : tags)
        if (tag.name == "Result" && isResult(tag.value))
            result = tag.value;
    ScratchDirectory scratch;
    std::ofstream in(scratch / "moves.pgn");
    for (const PgnTag& tag : tags)
        in << "[" << tag.name << " \"" << (tag.name == "Result" ? result : tag.value) << "\"]\n";
    in << "\n";
    for (std::size_t i = 0; i < uciMoves.size(); ++i)
        in << uciMoves[i] << (i % 8 == 7 ? "\n" : " ");
    in << result << "\n";
    in.close();
    if (!in)
        throw PgnError{"cannot write " + (scratch / "moves.pgn").string()};
    const Output out =
        pgnExtract({"-s", "--keepbroken", "-Wsan", (scratch / "moves.pgn").string()}, scratch);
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
