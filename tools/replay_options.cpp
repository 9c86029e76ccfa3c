// chess-replay's options, as a table: a name, the value it takes (if any),
// what it sets and the line --help prints for it.
#include "replay_options.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/start/option_table.h"

namespace {

using Row = OptionRow<ReplayOptions>;

// A file name made absolute; "-" (no file) for one that cannot be.
std::string absolutePath(const std::string& name)
{
    // The overload taking an error code reports failure through it instead of throwing. The path
    // is fixed against the directory current at parsing, so a later change of directory does not
    // move it.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    // The "-" given back for a failure is what parseReplayOptions looks for once the whole line is
    // read.
    return error ? "-" : path.string();
}

// An option whose value is a text that may not be empty, made absolute when
// it names a file written.
Row text(const char* name, const char* value, const char* help, std::string ReplayOptions::*field,
         bool absolute = false)
{
    // One setter serves every plain text option: the pointer to member says which string of
    // ReplayOptions it fills. The lambda keeps the name and value pointers, not copies, so they
    // must outlive the row; string literals do. It returns an error line, or an empty string when
    // the value was taken.
    return {name, value, help,
            [name, value, field, absolute](ReplayOptions& o, const std::string& v) {
                // An empty field stands for "not given" in the checks of parseReplayOptions, so an
                // empty value would pass for a missing option.
                if (v.empty())
                    return std::string(name) + " needs a value that is not empty";
                // A file written (not a directory) may not be the standard
                // output: that carries the report.
                if (absolute && v == "-" && value == std::string_view("FILE"))
                    return std::string(name) +
                           " -: the standard output carries the JSON report; name a file, a "
                           "FIFO or a device such as /dev/stderr";
                // A "-" stored in an absolute field can only mean failure: for a FILE it was
                // refused above, and a DIR named - becomes a full path such as /tmp/-.
                o.*field = absolute ? absolutePath(v) : v;
                return std::string();
            }};
}

const std::vector<Row>& replayTable()
{
    // Built on the first call and then shared by the parser and the help text, so an option added
    // here reaches both. A null value name marks an option that takes none.
    static const std::vector<Row> table = {
        {"--help", nullptr, "print this help and exit",
         [](ReplayOptions& o, const std::string&) { return setFlag(o.help); }},
        {"--version", nullptr, "print the version and exit",
         [](ReplayOptions& o, const std::string&) { return setFlag(o.version); }},
        text("--data", "DIR",
             "take the game's data files from DIR (default: the current\n"
             "                      directory when it has them, else where chess finds them)",
             &ReplayOptions::dataDir),
        text("--shot-dir", "DIR", "write the pictures of shot lines into DIR (default: .)",
             &ReplayOptions::shotDir),
        text("--title-shot", "NAME",
             "also write the screen as NAME.png when the title pause begins",
             &ReplayOptions::titleShot),
        text("--opl", "FILE", "write the FM chip's register writes to FILE",
             &ReplayOptions::oplPath, true),
        text("--wav", "FILE", "write the sound they make to FILE (16-bit mono, 48 kHz)",
             &ReplayOptions::wavPath, true),
        text("--pgn", "FILE", "play a game of the PGN file FILE as clicks, not a script",
             &ReplayOptions::pgnPath),
        {"--game", "N", "with --pgn: play game N of the file (default: 1)",
         [](ReplayOptions& o, const std::string& v) {
             // The order matters: std::stoi runs only on one to six digits, so it can neither
             // throw nor overflow (at most 999999). "-1" and "2x" fail the digit test, "0" the
             // last one.
             if (v.empty() || v.size() > 6 ||
                 v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1)
                 return "--game needs a game number from 1, not '" + v + "'";
             o.gameNumber = std::stoi(v);
             // Kept apart from the number because 1 is also the default: "--game 1" without --pgn
             // could not be noticed otherwise.
             o.gameGiven = true;
             return std::string();
         }},
        text("--pgn-out", "FILE", "write the moves the game accepted to FILE as PGN",
             &ReplayOptions::pgnOutPath, true),
        text("--archive", "DIR",
             "with a script: write every finished game of it to DIR,\n"
             "                      a PGN file each",
             &ReplayOptions::archiveDir, true),
    };
    return table;
}

}  // namespace

// Single values are checked by the rows while parsing, combinations afterwards, since options may
// come in any order. On an error the options may be partly filled.
std::string parseReplayOptions(int argc, char** argv, ReplayOptions& options)
{
    // Skips the program's name; the minimum keeps the range valid when argc is 0.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // The script: a file, or - for the standard input.
    const std::function<std::string(ReplayOptions&, const std::string&)> script =
        [](ReplayOptions& o, const std::string& name) {
            // With "a.txt b.txt" the second name is refused and both are shown.
            if (!o.scriptPath.empty())
                return "one script only: '" + o.scriptPath + "' and '" + name + "'";
            o.scriptPath = name;
            return std::string();
        };
    std::string error = parseCommandLine(replayTable(), arguments, options, script);
    // Must come before the checks below, or --help alone would be answered with "nothing to play".
    if (!error.empty() || options.help || options.version)
        return error;
    if (options.scriptPath.empty() && options.pgnPath.empty())
        return "nothing to play: give a script (a file, or - for the standard input) or --pgn FILE";
    // After this check exactly one of scriptPath and pgnPath is set.
    if (!options.scriptPath.empty() && !options.pgnPath.empty())
        return "a script and --pgn cannot be played together";
    if (options.gameGiven && options.pgnPath.empty())
        return "--game goes with --pgn";
    if (!options.archiveDir.empty() && options.scriptPath.empty())
        return "--archive goes with a script";
    // Catches the failure mark of absolutePath; paths not given are empty and pass.
    for (const std::string* path :
         {&options.oplPath, &options.wavPath, &options.pgnOutPath, &options.archiveDir})
        if (*path == "-")
            return "an output path that cannot be made absolute (no current directory?)";
    return {};
}

std::string replayHelp()
{
    // The 22 matches the spaces that begin the continuation lines written into the table's help
    // texts; change them together.
    return "usage: chess-replay [OPTION...] SCRIPT\n"
           "       chess-replay [OPTION...] --pgn FILE [--game N]\n"
           "Plays the chess game without a window from a script of input events (a file,\n"
           "or - for the standard input) or from a game of a PGN file, and prints the state\n"
           "it ends in as JSON.\n\n" +
           optionLines(replayTable(), 22) +
           "\nScript lines: left|right|both ROW COLUMN, leftxy|rightxy|bothxy X Y, move X Y,\n"
           "key NAME, wait SECONDS, shot NAME, pointer X Y, buttons B; 'at SECONDS' may\n"
           "begin a line, '#' starts a comment (man 6 chess-replay has them all).\n"
           "Exit status: 0 ended or waiting, 1 a fatal message or an unwritten file,\n"
           "2 a bad command line, script or PGN file, 3 a PGN move that could not be played.\n";
}
