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

// pgn-extract's plain move text; --keepbroken is added only where a game
// holds a move that cannot be made, and only for a game cut short after it:
// pgn-extract keeps a broken game in time that grows with the square of the
// moves after the failed one.
const std::vector<std::string> plainMoves = {"-s",          "-C", "-N",    "-V", "--nomovenumbers",
                                             "--noresults", "-w", "100000"};

// The move text of the file's one game in the output format given; tags and
// comments other than the positions are left out.
Output oneGame(const std::string& path, bool keepBroken, const std::vector<std::string>& format,
               const ScratchDirectory& scratch)
{
    std::vector<std::string> arguments = plainMoves;
    if (keepBroken)
        arguments.push_back("--keepbroken");
    arguments.insert(arguments.end(), format.begin(), format.end());
    arguments.push_back(path);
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

bool isResult(std::string_view word)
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

// A game has at most this many moves (plies), which chess-replay plays in a
// few seconds.
constexpr std::size_t pgnMoveLimit = 100000;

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

// A word of move text that is a move of its line: not a move number ("12.",
// "12..."; "12.Nf3" is the move Nf3), a NAG ("$1", "!?") or a result.
bool isMoveWord(std::string_view word)
{
    if (word.empty() || word[0] == '$' || isResult(word) ||
        word.find_first_not_of("!?") == std::string_view::npos)
        return false;
    const std::size_t digits = word.find_first_not_of("0123456789");
    if (digits == std::string_view::npos)
        return false;
    if (digits > 0 && word[digits] == '.')
        word.remove_prefix(digits);
    word.remove_prefix(std::min(word.size(), word.find_first_not_of('.')));
    return !word.empty();
}

struct IsolatedGame {
    bool found = false;
    bool cut = false;  // its main line had more moves than asked for
    std::string fen;   // the value of its FEN tag, if it has one
};

// Game `number` of a file as rewriteForPgnExtract leaves it, alone: every
// character of the other games made a blank, so that the line numbers and
// columns pgn-extract names still hold. With `moves`, its main line ends
// after that many moves (what follows them up to the next move blanked, and
// that move made the result "*"). A game ends
// with its result, which the rewriting gives every game, or at a tag line
// after its moves.
IsolatedGame isolateGame(std::istream& in, std::ostream& out, int number,
                         std::optional<std::size_t> moves)
{
    IsolatedGame isolated;
    int game = 1;
    bool ended = false, inMoves = false, inComment = false;
    int depth = 0;
    std::size_t played = 0;
    const auto nextGame = [&] {
        ++game;
        ended = inMoves = false;
        depth = 0;
        played = 0;
    };
    for (std::string line; game <= number && std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (!inComment && !line.empty() && line[0] == '%') {
            out << '\n';
            continue;
        }
        if (!inComment && first != std::string::npos && line[first] == '[') {
            if (ended || inMoves)
                nextGame();  // a new game's tags
            if (game == number) {
                isolated.found = true;
                out << line;
                const std::string fenTag = "[FEN \"";
                if (line.compare(first, fenTag.size(), fenTag) == 0)
                    isolated.fen =
                        line.substr(first + fenTag.size(), line.rfind('"') - first - fenTag.size());
            }
            out << '\n';
            continue;
        }
        std::string kept(line.size(), ' ');
        const auto keep = [&](std::size_t from, std::size_t to) {
            if (game == number) {
                isolated.found = true;
                kept.replace(from, to - from, line, from, to - from);
            }
        };
        for (std::size_t i = 0; i < line.size();) {
            const char c = line[i];
            const bool cut = moves && played >= *moves;
            if (inComment) {
                inComment = c != '}';
                if (!cut)
                    keep(i, i + 1);
                ++i;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '}') {
                ++i;
                continue;
            }
            if (ended)
                nextGame();  // a game without tags after the one before
            // A comment before a game's tags is the game's.
            inMoves = inMoves || c != '{';
            if (c == '{' || c == '(' || c == ')') {
                inComment = c == '{';
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                if (!cut)
                    keep(i, i + 1);
                ++i;
                continue;
            }
            const std::size_t end = std::min(line.size(), line.find_first_of(" \t\r{}()", i));
            const std::string_view word = std::string_view(line).substr(i, end - i);
            if (depth <= 0 && isResult(word)) {
                ended = true;
                keep(i, end);
            } else if (!cut) {
                played += depth <= 0 && isMoveWord(word) ? 1 : 0;
                keep(i, end);
            } else if (game == number && depth <= 0 && isMoveWord(word)) {
                // A move past the last one asked for: the game ends here.
                isolated.cut = true;
                kept.replace(i, 1, "*");
                out << kept << '\n';
                return isolated;
            }
            i = end;
        }
        out << (kept.find_first_not_of(' ') != std::string::npos ? kept : "") << '\n';
    }
    return isolated;
}

// How many moves of the main line come before the move pgn-extract names
// ("13. Nf3", "7... fxg1=N+"), counted from the game's first: move 1 for
// White, or that of its FEN tag.
std::optional<std::size_t> movesBefore(const std::string& named, const std::string& fen)
{
    char* after = nullptr;
    const long moveNumber = std::strtol(named.c_str(), &after, 10);
    if (after == named.c_str() || *after != '.' || moveNumber < 1)
        return std::nullopt;
    long firstNumber = 1;
    bool blackFirst = false;
    if (!fen.empty()) {
        std::istringstream fields(fen);
        std::string placement, side, castling, passing;
        long halfmoves = 0;
        if (!(fields >> placement >> side >> castling >> passing >> halfmoves >> firstNumber))
            return std::nullopt;
        blackFirst = side == "b";
    }
    const bool black = named.compare(after - named.c_str(), 3, "...") == 0;
    const long before = 2 * (moveNumber - firstNumber) + (black ? 1 : 0) - (blackFirst ? 1 : 0);
    return before < 0 ? std::nullopt : std::optional<std::size_t>(before);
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

// Game `number` of the rewritten file `from` alone in `to` (see isolateGame).
IsolatedGame isolateInto(const std::string& from, const std::string& to, int number,
                         std::optional<std::size_t> moves)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    const IsolatedGame isolated = isolateGame(in, out, number, moves);
    out.close();
    if (in.bad() || !out)
        throw PgnError{"cannot write " + to};
    return isolated;
}

// The game pgn-extract gave: its squares and positions, its moves as the file
// writes them, its tags but those renamed for pgn-extract.
PgnGame gameOf(const std::string& path, const Output& squares, const Output& texts,
               const std::set<std::string>& renamed)
{
    const auto squareText = gameText(squares.text), moveTexts = gameText(texts.text);
    if (!squareText || !moveTexts)
        throw PgnError{path + ": pgn-extract gave no game"};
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
    return game;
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
    // The game alone, read first as a whole game: most games are. Only its
    // first pgnMoveLimit + 1 moves are given to pgn-extract; more are refused.
    const std::string alone = (scratch / "alone.pgn").string();
    const IsolatedGame isolated = isolateInto(file, alone, number, pgnMoveLimit + 1);
    const Output squares = oneGame(alone, false, {"-Wuci", "--fencomments"}, scratch);
    const Diagnosis diagnosis = diagnose(squares.diagnostics);
    if (!diagnosis.complaints.empty()) {
        std::string message = path + " is not readable PGN; pgn-extract says:";
        for (std::size_t i = 0; i < diagnosis.complaints.size() && i < 6; ++i)
            message += "\n  " + diagnosis.complaints[i];
        throw PgnError{message};
    }
    if (!isolated.found || (diagnosis.failedMove.empty() && !gameText(squares.text)))
        throw PgnError{path + " has no game " + std::to_string(number)};
    const auto tooLong = [&] {
        return PgnError{path + ": game " + std::to_string(number) + " has more than " +
                        std::to_string(pgnMoveLimit) + " moves, more than chess-replay plays"};
    };
    if (diagnosis.failedMove.empty()) {
        PgnGame game = gameOf(path, squares, oneGame(alone, false, {"-W"}, scratch), renamed);
        if (isolated.cut && game.moves.size() > pgnMoveLimit)
            throw tooLong();
        if (!isolated.cut)
            return game;
    }

    // A move that cannot be made: the game is kept broken to its moves before
    // it, read from a copy that ends after it, which pgn-extract reads as fast
    // as a whole game. Should that copy not end as the whole game does (a
    // count of moves this file does not agree with), the whole game is read.
    const auto readBroken = [&](const std::string& text, const std::string& failed,
                                std::string* failedThere = nullptr) {
        const Output brokenSquares = oneGame(text, true, {"-Wuci", "--fencomments"}, scratch);
        PgnGame game = gameOf(path, brokenSquares, oneGame(text, true, {"-W"}, scratch), renamed);
        const Diagnosis there = diagnose(brokenSquares.diagnostics);
        game.unplayable = failed.empty() ? there.failedMove : failed;
        game.unplayableReason = failed.empty() ? there.failedReason : diagnosis.failedReason;
        if (failedThere)
            *failedThere = there.failedMove;
        return game;
    };
    if (const auto before = diagnosis.failedMove.empty()
                                ? std::nullopt
                                : movesBefore(diagnosis.failedMove, isolated.fen)) {
        const std::string cut = (scratch / "cut.pgn").string();
        isolateInto(file, cut, number, *before + 1);
        std::string failedThere;
        PgnGame game = readBroken(cut, diagnosis.failedMove, &failedThere);
        if (game.moves.size() == *before && failedThere == diagnosis.failedMove)
            return game;
    }
    // This file's count of moves and pgn-extract's differ: the whole game.
    const std::string whole = (scratch / "whole.pgn").string();
    isolateInto(file, whole, number, std::nullopt);
    PgnGame game = readBroken(whole, "");
    if (game.moves.size() > pgnMoveLimit)
        throw tooLong();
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
