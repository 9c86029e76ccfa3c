// chess-replay: runs the game on the headless host from a script of input
// events and prints the state it ends in.
//   chess-replay [OPTION...] SCRIPT
//   chess-replay [OPTION...] --pgn FILE [--game N]
// With --pgn it plays a game of a PGN file as clicks instead of a script;
// --help lists the options.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "game/startup.h"
#include "pgn.h"
#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/machine/control.h"
#include "platform/machine/file_reader.h"
#include "platform/script/journal.h"
#include "platform/start/data_dir.h"
#include "platform/tools/png_writer.h"
#include "replay.h"
#include "replay_options.h"

namespace fs = std::filesystem;

namespace {

// A command line the tool cannot run: one line on why, status 2.
int badCommandLine(const std::string& why)
{
    std::cerr << "chess-replay: " << why << " (chess-replay --help lists the options)\n";
    return 2;
}

// The date of the game as PGN writes it, "2026.12.31": the day a recording
// was made, as its first line says, else today.
std::string gameDate(const std::string& firstLine)
{
    const std::string recorded = "# chess --record, ";
    if (firstLine.rfind(recorded, 0) == 0 && firstLine.size() >= recorded.size() + 10) {
        const std::string date = firstLine.substr(recorded.size(), 10);
        if (std::all_of(
                date.begin(), date.end(),
                [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }) &&
            date[4] == '.' && date[7] == '.')
            return date;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &local);
    return text;
}

// "2026.12.31 13:40:05" as a file name's part, "2026-12-31_134005".
std::string fileDate(const std::string& date)
{
    std::string name;
    for (const char c : date)
        if (std::isdigit(static_cast<unsigned char>(c)))
            name += c;
        else if (c == ' ')
            name += '_';
        else if (c == '.' && name.size() < 8)
            name += '-';
    return name.empty() ? "game" : name;
}

// The game as PGN in `path`; when a file of another game has the name (two
// programs started in the same second), in PATH-2, -3 and so on instead.
void keepPgnGame(const std::string& path, const std::vector<std::string>& moves,
                 const std::vector<PgnTag>& tags)
{
    std::error_code error;
    if (!fs::exists(path, error)) {
        writePgnGame(path, moves, tags);
        return;
    }
    const fs::path written =
        fs::path(path).parent_path() / ("." + fs::path(path).filename().string());
    writePgnGame(written.string(), moves, tags);
    const auto same = [&](const fs::path& other) {
        std::ifstream a(written, std::ios::binary), b(other, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(a), {}) ==
               std::string(std::istreambuf_iterator<char>(b), {});
    };
    const std::string stem = path.substr(0, path.size() - 4);
    for (int n = 1; n < 1000; ++n) {
        const fs::path name =
            n == 1 ? fs::path(path) : fs::path(stem + "-" + std::to_string(n) + ".pgn");
        if (fs::exists(name, error) && !same(name))
            continue;
        fs::rename(written, name, error);
        if (error) {
            fs::remove(written, error);
            throw PgnError{"cannot write " + name.string()};
        }
        return;
    }
    fs::remove(written, error);
    throw PgnError{"no free name for " + path};
}

// Every finished game of a journal that had a move, as DIR/DATE-N.pgn: DATE
// the date of its program start, N its number since then. The last game is
// finished only when it was given up and answered; one in progress is left
// for the session that ends it. Written again, a game gets the same name.
bool archiveGames(const std::string& directory, const MoveWatcher& watcher,
                  const std::vector<JournalMark>& marks, const std::string& recorded)
{
    std::error_code error;
    fs::create_directories(directory, error);
    const bool lastGivenUp = !marks.empty() && marks.back().kind == JournalMark::Kind::over;
    const auto& games = watcher.allGames();
    bool good = true;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const auto& game = games[i];
        if (game.moves.empty() || (i + 1 == games.size() && !lastGivenUp))
            continue;
        const std::string started = game.started.empty() ? recorded : game.started;
        const std::string path =
            (fs::path(directory) / (fileDate(started) + "-" + std::to_string(game.number) + ".pgn"))
                .string();
        try {
            keepPgnGame(path, game.moves, scriptGameTags(game.result, started.substr(0, 10)));
        } catch (const PgnError& failure) {
            std::cerr << "chess-replay: " << failure.message << "\n";
            good = false;
        }
    }
    return good;
}

// A script's first line that reads as PGN: a tag pair ("[Event ...") or a
// first move ("1. e4", "1.e4").
bool looksLikePgn(const std::string& firstLine)
{
    const std::size_t start = firstLine.find_first_not_of(" \t\xEF\xBB\xBF");
    if (start == std::string::npos)
        return false;
    const std::string line = firstLine.substr(start);
    return (line[0] == '[' && line.size() > 1 &&
            std::isalpha(static_cast<unsigned char>(line[1]))) ||
           line.rfind("1.", 0) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A file over the size limit is a write that fails, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    ReplayOptions options;
    if (const std::string error = parseReplayOptions(argc, argv, options); !error.empty())
        return badCommandLine(error);
    if (options.help) {
        std::cout << replayHelp();
        return 0;
    }
    if (options.version) {
        std::cout << "chess-replay " << CHESS_VERSION << "\n";
        return 0;
    }
    const std::string &dataDir = options.dataDir, &shotDir = options.shotDir,
                      &titleShot = options.titleShot, &scriptPath = options.scriptPath;
    const std::string &oplPath = options.oplPath, &wavPath = options.wavPath,
                      &pgnPath = options.pgnPath, &pgnOutPath = options.pgnOutPath,
                      &archiveDir = options.archiveDir;
    const int gameNumber = options.gameNumber;

    std::optional<PgnPlayer> pgn;
    std::vector<PgnTag> sourceTags;  // the PGN game's, written back by --pgn-out
    bool sourceSetUp = false;        // it begins from a set-up position (its FEN tag)
    if (!pgnPath.empty()) {
        try {
            const PgnGame game = readPgnGame(pgnPath, gameNumber);
            sourceTags = game.tags;
            sourceSetUp = game.setUp;
            pgn.emplace(game);
        } catch (const PgnError& error) {
            std::cerr << "chess-replay: " << error.message << "\n";
            return 2;
        }
    }
    // A script is read whole for its errors first and then, unless its moves
    // are watched, again a line at a time as it is played, so that its length
    // costs no memory. One on the standard input is kept as text.
    std::unique_ptr<std::istream> script;
    if (scriptPath == "-") {
        script = std::make_unique<std::istringstream>(
            std::string(std::istreambuf_iterator<char>(std::cin), {}));
    } else if (!pgn) {
        // A FIFO or a device is refused before it is opened for the stream.
        const std::string problem = fileProblem(scriptPath, 0);
        if (problem.empty())
            script = std::make_unique<std::ifstream>(scriptPath);
        if (!problem.empty() || !*script) {
            std::cerr << "chess-replay: cannot read " << scriptPath
                      << (problem.empty() ? "" : ": " + problem) << "\n";
            return 2;
        }
    }

    std::string firstLine;           // a recording's says when it was made
    std::vector<JournalMark> marks;  // a journal's program starts and games given up
    if (script) {
        // Its start only: a first line may be a gigabyte long.
        for (char c = 0; firstLine.size() < 256 && script->get(c) && c != '\n';)
            firstLine += c;
        script->clear();
        script->seekg(0);
        if (!archiveDir.empty()) {
            marks = journalMarks(*script);
            script->clear();
            script->seekg(0);
        }
    }

    // A recording cut in its last line plays up to it, with one warning.
    const auto warn = [](const std::string& warning) {
        std::cerr << "chess-replay: " << warning << "\n";
    };
    headlessReset();
    // Every replay is watched for its moves, which give the report's move
    // counters; the moves are counted in the report when they are asked for.
    const bool countMoves = pgn || !pgnOutPath.empty() || !archiveDir.empty();
    // The register log is written as the game makes it; the WAV file needs
    // the whole recording.
    if (!wavPath.empty())
        oplRecordEverything();
    try {
        ScriptSource actions;
        if (pgn) {
            actions = [clicks = clicksForMoves(pgn->playable()), next = std::size_t{0}]() mutable {
                return next < clicks.size() ? std::optional(clicks[next++]) : std::nullopt;
            };
        } else {
            // One pass for the script's errors, then it is played as it is read.
            // A journal's damaged lines are named and passed over.
            const bool journal = !archiveDir.empty();
            const auto check =
                journal ? readJournalScript(*script, warn) : readInputScript(*script, warn);
            while (check()) {
            }
            script->clear();
            script->seekg(0);
            // warned of in the first pass
            actions = journal ? readJournalScript(*script) : readInputScript(*script);
        }
        headlessStreamScript(withWatchPoints(std::move(actions)));
    } catch (const ScriptError& error) {
        std::cerr << "chess-replay: " << error.message << "\n";
        if (looksLikePgn(firstLine))
            std::cerr << "chess-replay: " << scriptPath
                      << " looks like a PGN file, not a script: play it with --pgn " << scriptPath
                      << "\n";
        return 2;
    }
    MoveWatcher watcher;
    watcher.keepEveryGame(!archiveDir.empty());
    std::size_t nextMark = 0;
    // Between input events: the moves so far, and each PGN move checked.
    const auto watch = [&](int rightPresses) {
        for (; nextMark < marks.size() && marks[nextMark].time <= headlessScriptMilliseconds();
             ++nextMark)
            if (marks[nextMark].kind == JournalMark::Kind::start)
                watcher.programStarted(marks[nextMark].date);
            else if (marks[nextMark].kind == JournalMark::Kind::game)
                watcher.numberGame(marks[nextMark].number);
        watcher.observe();
        if (pgn)
            pgn->check(rightPresses);
    };
    std::error_code error;
    bool shotFailed = false;
    const fs::path shots = fs::absolute(shotDir, error);
    const auto shoot = [&](const std::string& name) {
        if (int rightPresses = 0; isWatchPoint(name, rightPresses))
            return watch(rightPresses);
        const fs::path file = shots / (name + ".png");
        if (const std::string error = writeScreenPng(file.string()); !error.empty()) {
            std::cerr << "chess-replay: " << error << "\n";
            shotFailed = true;
        }
    };
    headlessOnShot(shoot);
    if (!titleShot.empty())
        headlessOnTitlePause([&] { shoot(titleShot); });
    // Without --data: the current directory when it holds the game's data,
    // else where the window program looks (beside an installed program).
    std::vector<fs::path> dataDirs{fs::current_path(error)};
    for (const fs::path& dir :
         dataDirCandidates(programDirectory(argv[0]), CHESS_INSTALLED_DATA_DIR))
        dataDirs.push_back(dir);
    const DataDirChoice data = chooseDataDir(dataDir, dataDirs);
    if (data.error.empty())
        fs::current_path(data.dir, error);
    if (!data.error.empty() || error) {
        std::cerr << "chess-replay: "
                  << (data.error.empty() ? "cannot work in " + data.dir.string() : data.error)
                  << "\n";
        return 2;
    }

    if (!oplPath.empty())
        oplLogStart(oplPath);
    std::string ended, refusal;
    int status = 0;
    try {
        try {
            runProgram();
            ended = "endProgram";
        } catch (const HostStop&) {
            ended = "waiting";
        }
        watcher.observe();
        if (pgn)
            pgn->finish();
    } catch (const PgnRefusal& refused) {
        // The game waits at the move it refused.
        ended = "waiting";
        refusal = refused.message;
        status = refusedMoveStatus;
        std::cerr << "chess-replay: " << pgnPath << ": " << refused.message << "\n";
    } catch (const FatalError& fatal) {
        ended = fatal.message;
        status = 1;
    } catch (const std::exception& failure) {
        // A failure of a library ends like a fatal error.
        ended = std::string("Internal error: ") + failure.what();
        status = 1;
    }
    if (!pgnOutPath.empty() && sourceSetUp) {
        // Its tags over no moves would be another game: nothing is written.
        std::cerr << "chess-replay: " << pgnOutPath << " is not written: the game of " << pgnPath
                  << " begins from a set-up position (its FEN tag, as a Chess960 game does), "
                     "and this game plays only from its own start position\n";
    } else if (!pgnOutPath.empty()) {
        try {
            const PgnWritten written =
                writePgnGame(pgnOutPath, watcher.moves(),
                             pgn ? sourceGameTags(sourceTags, watcher.result(), status == 0)
                                 : scriptGameTags(watcher.result(), gameDate(firstLine)));
            if (written.moves < watcher.moves().size()) {
                std::cerr << "chess-replay: " << pgnOutPath << " holds the first " << written.moves
                          << " of " << watcher.moves().size()
                          << " moves; pgn-extract: " << written.problem << "\n";
                status = status ? status : 1;
            }
        } catch (const PgnError& error) {
            std::cerr << "chess-replay: " << error.message << "\n";
            status = status ? status : 1;
        }
        for (const std::string& puzzle : watcher.puzzles())
            std::cerr << "chess-replay: a change of the board that is no single move: " << puzzle
                      << "\n";
    }
    if (!archiveDir.empty() && !archiveGames(archiveDir, watcher, marks, gameDate(firstLine)))
        status = status ? status : 1;
    for (const std::string& failed :
         {oplLogFinish(), wavPath.empty() ? std::string() : writeOplWav(wavPath)})
        if (!failed.empty()) {
            std::cerr << "chess-replay: " << failed << "\n";
            status = status ? status : 1;
        }
    if (shotFailed)
        status = status ? status : 1;
    std::cerr << headlessTextScreen();
    std::string moves;
    if (countMoves)
        moves = "  \"movesPlayed\": " +
                std::to_string(pgn ? pgn->played() : static_cast<int>(watcher.moves().size())) +
                ",\n";
    if (!refusal.empty())
        moves += "  \"refused\": " + jsonQuoted(refusal) + ",\n";
    std::cout << replayReport(ended, moves, watcher.fen()) << std::flush;
    if (!std::cout) {
        std::cerr << "chess-replay: cannot write the report to the standard output\n";
        return status ? status : 1;
    }
    return status;
}
