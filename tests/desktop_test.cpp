// The window program's command line, its search for the data directory and
// the settings file that remembers the window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <random>

#include "platform/start/data_dir.h"
#include "platform/window/options.h"
#include "platform/window/settings.h"

namespace fs = std::filesystem;

namespace {

// An empty scratch directory, removed at the end of the test.
class ScratchDirectory {
public:
    // The generator is static, so it is seeded once per process and each further directory takes
    // the next number of the sequence. The random seed keeps test processes that run side by side
    // from sharing a directory.
    ScratchDirectory()
    {
        static std::mt19937_64 random{std::random_device{}()};
        path = fs::temp_directory_path() / ("chess-desktop-" + std::to_string(random()));
        fs::create_directories(path);
    }
    ~ScratchDirectory()
    {
        // The overload with an error code is needed here: the plain one throws when something
        // cannot be removed, and an exception leaving a destructor ends the whole test program. A
        // failed removal is ignored.
        std::error_code error;
        fs::remove_all(path, error);
    }
    // The name is relative to the scratch directory and may hold subdirectories, which are made
    // first. Binary mode keeps "\r\n" exactly as given. The stream is a temporary, closed at the
    // end of its statement, so the content is on file before the code under test looks for it. An
    // existing file is replaced.
    void write(const fs::path& name, const std::string& content) const
    {
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << content;
    }
    fs::path path;
};

// Writes the options as one line, so that a case compares all of them at once and an option that
// also changed another shows up. The fields up to mute are always written; those after it appear
// only when they differ from the plain case. Fullscreen has three states: "-" when neither
// --fullscreen nor --window was given, else 1 or 0. The side is written only together with remote.
std::string describe(const Options& o)
{
    return "help=" + std::to_string(o.help) + " version=" + std::to_string(o.version) +
           " data=" + o.dataDir +
           " fullscreen=" + (o.fullscreen ? std::to_string(*o.fullscreen) : "-") +
           " scale=" + std::to_string(o.scale) + " mute=" + std::to_string(o.mute) +
           (o.renderer == Options::Renderer::gpu ? " renderer=gpu" : "") +
           (o.speak ? " speak" : "") + (o.remote ? " remote side=" + std::to_string(o.side) : "") +
           (o.join.empty() ? "" : " join=" + o.join) +
           (o.remoteConfig.empty() ? "" : " remote-config=" + o.remoteConfig) +
           (o.coordinates ? " coordinates=" + std::to_string(*o.coordinates) : "");
}

}  // namespace

TEST(Options, EachOptionSetsItsChoiceAndBadCommandLinesSayWhatIsWrong)
{
    const Options none;
    // Values may follow as the next argument or after "=", and of two options that contradict each
    // other the last one wins: "--fullscreen --window" gives 0, the reverse order 1. An empty
    // error marks a command line that must be accepted.
    const struct {
        std::vector<std::string> arguments;
        std::string options;  // as describe() gives them, when good
        std::string error;
    } cases[] = {
        {{}, describe(none), ""},
        {{"--help"}, "help=1 version=0 data= fullscreen=- scale=0 mute=0", ""},
        {{"-h"}, "help=1 version=0 data= fullscreen=- scale=0 mute=0", ""},
        {{"--version"}, "help=0 version=1 data= fullscreen=- scale=0 mute=0", ""},
        {{"--data", "/some/dir"},
         "help=0 version=0 data=/some/dir fullscreen=- scale=0 mute=0",
         ""},
        {{"--data=/other"}, "help=0 version=0 data=/other fullscreen=- scale=0 mute=0", ""},
        {{"--fullscreen"}, "help=0 version=0 data= fullscreen=1 scale=0 mute=0", ""},
        {{"--fullscreen", "--window"}, "help=0 version=0 data= fullscreen=0 scale=0 mute=0", ""},
        {{"--window", "--fullscreen"}, "help=0 version=0 data= fullscreen=1 scale=0 mute=0", ""},
        {{"--scale", "2", "--mute"}, "help=0 version=0 data= fullscreen=- scale=2 mute=1", ""},
        {{"--scale=16"}, "help=0 version=0 data= fullscreen=- scale=16 mute=0", ""},
        {{"--renderer", "gpu"},
         "help=0 version=0 data= fullscreen=- scale=0 mute=0 renderer=gpu",
         ""},
        {{"--renderer=gpu", "--renderer=software"}, describe(none), ""},
        {{"--speak"}, "help=0 version=0 data= fullscreen=- scale=0 mute=0 speak", ""},
        {{"--speak=yes"}, "", "--speak takes no value"},
        {{"--coordinates"}, "help=0 version=0 data= fullscreen=- scale=0 mute=0 coordinates=1", ""},
        {{"--coordinates", "--no-coordinates"},
         "help=0 version=0 data= fullscreen=- scale=0 mute=0 coordinates=0",
         ""},
        {{"--renderer", "vulkan"}, "", "--renderer takes software or gpu, not 'vulkan'"},
        {{"--bogus"}, "", "unknown option '--bogus'"},
        {{"-x"}, "", "unknown option '-x'"},
        {{"game.pgn"}, "", "unexpected argument 'game.pgn'"},
        {{"--data"}, "", "--data needs a value (DIR)"},
        {{"--data="}, "", "--data needs a directory"},
        {{"--scale", "0"}, "", "--scale needs a whole number from 1 to 16, not '0'"},
        {{"--scale", "17"}, "", "--scale needs a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "", "--scale needs a whole number from 1 to 16, not '2x'"},
        {{"--mute=yes"}, "", "--mute takes no value"},
        {{"--remote"}, "help=0 version=0 data= fullscreen=- scale=0 mute=0 remote side=1", ""},
        {{"--remote", "--side", "2", "--remote-config", "r.json"},
         "help=0 version=0 data= fullscreen=- scale=0 mute=0 remote side=2 remote-config=r.json",
         ""},
        {{"--join", "http://h/#join=0123"},
         "help=0 version=0 data= fullscreen=- scale=0 mute=0 join=http://h/#join=0123",
         ""},
        {{"--side", "3"}, "", "--side takes 1 or 2, not '3'"},
        {{"--join="}, "", "--join needs the link"},
        {{"--remote-config="}, "", "--remote-config needs a file"},
        {{"--record", "-"},
         "",
         "--record -: the standard output carries the game's text screen; name a file, a FIFO "
         "or a device"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.arguments)
            line += a + " ";
        const ParsedOptions parsed = parseOptions(c.arguments);
        EXPECT_EQ(parsed.error, c.error) << line;
        // After a bad command line only the error text counts; what the options then hold is left
        // open.
        if (c.error.empty()) {
            EXPECT_EQ(describe(parsed.options), c.options) << line;
        }
    }
}

TEST(Options, TheHelpListsEveryOption)
{
    const std::string help = optionsHelp("chess");
    // The two blanks before and the one after make the match exact: "--remote" is not satisfied by
    // the line of "--remote-config FILE", since a hyphen follows there instead of a blank. A new
    // option has to be added to this list by hand.
    for (const char* option :
         {"-h, --help", "--version", "--data DIR", "--fullscreen", "--window", "--scale N",
          "--mute", "--record FILE", "--renderer NAME", "--speak", "--remote", "--side N",
          "--join LINK", "--remote-config FILE", "--coordinates", "--no-coordinates"})
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
}

TEST(DataDirSearch, TheOptionThenBesideAnInstalledProgramThenTheBuildTreeThenTheInstalledPlace)
{
    const ScratchDirectory scratch;
    // An installed program sits in prefix/bin with its data in prefix/share/chess, so the search
    // has to step up from the program's directory. In a build tree the data is in the directory
    // "data" right beside the program.
    const fs::path installedBin = scratch.path / "prefix" / "bin";
    const fs::path installedData = scratch.path / "prefix" / "share" / "chess";
    const fs::path buildTree = scratch.path / "build";
    const fs::path fixedPlace = scratch.path / "usr" / "share" / "chess";
    scratch.write("prefix/share/chess/chessdat.dat", "x");
    scratch.write("build/data/CHESSDAT.DAT", "x");  // found whatever its letter case
    scratch.write("usr/share/chess/chessdat.dat", "x");
    scratch.write("empty/readme", "x");
    fs::create_directories(installedBin);
    const std::string given = (scratch.path / "given").string();
    scratch.write("given/chessdat.dat", "x");

    // The order of this list is the order of the search. The candidates are listed whether they
    // exist or not: installedBin / "data" is never made here.
    EXPECT_EQ(dataDirCandidates(installedBin, fixedPlace),
              (std::vector<fs::path>{installedData, installedBin / "data", fixedPlace}));
    const struct {
        const char* what;
        std::string option;
        fs::path programDir;
        fs::path found;  // empty: an error
    } cases[] = {
        {"--data wins", given, installedBin, given},
        {"installed beside the program", "", installedBin, installedData},
        {"the build tree", "", buildTree, buildTree / "data"},
        {"the place it was installed to", "", scratch.path / "elsewhere", fixedPlace},
    };
    // The fixed place holds the data in every case, so finding an earlier directory proves the
    // order and not just that one place was left. For "elsewhere" neither of the first two
    // candidates exists, and the search falls through to the last.
    for (const auto& c : cases) {
        const DataDirChoice choice =
            chooseDataDir(c.option, dataDirCandidates(c.programDir, fixedPlace));
        EXPECT_EQ(choice.dir, c.found) << c.what;
        EXPECT_EQ(choice.error, "") << c.what;
    }

    // With an empty candidate list the error can come only from the directory named by the option.
    const DataDirChoice missing = chooseDataDir((scratch.path / "absent").string(), {});
    EXPECT_EQ(missing.error,
              "the data directory " + (scratch.path / "absent").string() + " does not exist");
    // A directory named that is not the game's: the directory said with the file.
    EXPECT_EQ(chooseDataDir((scratch.path / "empty").string(), {}).error,
              "the data directory " + (scratch.path / "empty").string() +
                  " does not hold the game's data (chessdat.dat)");
    // Without an option, the message names every candidate in search order, joined by commas, and
    // makes no difference between a directory without the data and one that does not exist.
    const DataDirChoice nowhere =
        chooseDataDir("", {scratch.path / "empty", scratch.path / "absent"});
    EXPECT_EQ(nowhere.error, "cannot find the game's data (chessdat.dat) in " +
                                 (scratch.path / "empty").string() + ", " +
                                 (scratch.path / "absent").string() +
                                 "; name its directory with --data DIR");
}

TEST(Settings, TheFileLivesUnderTheConfigurationDirectory)
{
    // The first argument is the configuration directory, the second the home directory. The first
    // counts only when it is an absolute path; null, relative or empty falls back to .config under
    // the home directory. With no home directory either, the result is an empty path.
    EXPECT_EQ(settingsPath("/x/config", "/home/p"), fs::path("/x/config/chess/settings"));
    EXPECT_EQ(settingsPath(nullptr, "/home/p"), fs::path("/home/p/.config/chess/settings"));
    EXPECT_EQ(settingsPath("relative", "/home/p"), fs::path("/home/p/.config/chess/settings"));
    EXPECT_EQ(settingsPath("", nullptr), fs::path());
}

TEST(Settings, MissingOrBrokenFilesGiveTheDefaultsAndWrittenOnesAreReadBack)
{
    const ScratchDirectory scratch;
    const fs::path file = scratch.path / "config" / "chess" / "settings";
    const WindowSettings defaults;
    EXPECT_EQ(readSettings(file), defaults);  // missing
    // An empty path is what settingsPath gives when there is no place for the file, so it must be
    // readable as "no settings" without a check by the caller.
    EXPECT_EQ(readSettings(fs::path()), defaults);

    // Each line stands for itself: an unknown name, a malformed line or a bad value is passed over
    // and the other lines still count. Width and height are the exception and are taken only as a
    // pair. So 100 by 100 falls back to the default size 0, 0 while fullscreen=1 from the same
    // file is kept, and "800x" drops the good height of 600 too. Fields left out of the braces
    // keep their defaults.
    const struct {
        const char* content;
        WindowSettings read;
    } cases[] = {
        {"width=800\nheight=600\nfullscreen=1\n", {800, 600, true}},
        {"width=800\nheight=600\ncoordinates=1\n", {800, 600, false, true}},
        {"coordinates=2\n", defaults},
        {"# a comment\r\nwidth=800\r\nheight=600\r\nother=5\r\n", {800, 600, false}},
        {"\x01\xff garbage\nwidth\n=\n", defaults},
        {"width=800\n", defaults},                                // no height: the default size
        {"width=100\nheight=100\nfullscreen=1\n", {0, 0, true}},  // smaller than the window may be
        {"width=800x\nheight=600\nfullscreen=2\n", defaults},
        {"width=99999999999\nheight=600\n", defaults},
    };
    for (const auto& c : cases) {
        scratch.write("config/chess/settings", c.content);
        EXPECT_EQ(readSettings(file), c.read) << c.content;
    }

    // The cases above left the directory behind; without this the write below would not have to
    // make it.
    fs::remove_all(scratch.path / "config");
    const WindowSettings written{1024, 768, true, true};
    // An empty string means success, otherwise the text says what failed. The later checks need
    // the file, hence the assertion that stops the test here.
    ASSERT_EQ(writeSettings(file, written), "");  // the directory is made
    EXPECT_EQ(readSettings(file), written);
    // Counts the directory's entries: the settings file itself is the one, and a leftover
    // temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);  // no temporary
    // The settings file just written stands where a directory would be needed, so the write must
    // fail. Unlike a directory without write permission, this also fails for a test run as root.
    EXPECT_NE(
        writeSettings(scratch.path / "config" / "chess" / "settings" / "below-a-file", written),
        "");
}
