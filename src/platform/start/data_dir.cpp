// The search for the data directory.
#include "platform/start/data_dir.h"

#include "platform/machine/find_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* setupFile = "chessdat.dat";

// The game looks its files up ignoring letter case, and so does the search.
bool holdsSetupFile(const fs::path& dir) { return findFile(dir, setupFile).has_value(); }

}  // namespace

std::vector<fs::path> dataDirCandidates(const fs::path& programDir, const fs::path& installedDir)
{
    // The order is the order of preference, as chooseDataDir takes the first match. For a program
    // in /usr/games the first entry is /usr/share/chess.
    std::vector<fs::path> candidates = {programDir.parent_path() / "share" / "chess",
                                        programDir / "data"};
    if (!installedDir.empty())
        candidates.push_back(installedDir);
    return candidates;
}

DataDirChoice chooseDataDir(const std::string& option, const std::vector<fs::path>& candidates)
{
    std::error_code error;
    // A directory given by option is final: when it is missing or lacks the setup file the answer
    // is an error, and the candidates are not tried.
    if (!option.empty()) {
        if (!fs::is_directory(option, error))
            return {{}, "the data directory " + option + " does not exist"};
        // Made absolute so that the result still names the same directory if the working directory
        // changes later.
        const fs::path dir = fs::absolute(option, error);
        if (!holdsSetupFile(dir))
            return {{},
                    std::string("the data directory ") + dir.string() +
                        " does not hold the game's data (" + setupFile + ")"};
        return {dir, {}};
    }
    for (const fs::path& dir : candidates)
        if (holdsSetupFile(dir))
            return {dir, {}};
    // Each place searched goes into the one-line error, separated by commas.
    std::string looked;
    for (const fs::path& dir : candidates)
        looked += (looked.empty() ? "" : ", ") + dir.string();
    return {{},
            std::string("cannot find the game's data (") + setupFile + ") in " + looked +
                "; name its directory with --data DIR"};
}

fs::path programDirectory(const char* argv0)
{
    std::error_code error;
    // On Linux this link leads to the running binary itself, however it was started. Where it
    // cannot be read, argv[0] is taken relative to the working directory, or "chess" when argv[0]
    // is null.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error || self.empty())
        self = fs::absolute(argv0 ? argv0 : "chess", error);
    return self.parent_path();
}
