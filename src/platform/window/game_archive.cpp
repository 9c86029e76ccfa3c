// Where the finished games are kept, and the command that keeps them.
#include <cstdio>
#include <filesystem>

#include "platform/window/window.h"

namespace {

// The archive of finished games: $XDG_DATA_HOME/chess/games, else
// HOME/.local/share/chess/games.
std::string archiveDirectory()
{
    const char* xdg = SDL_getenv("XDG_DATA_HOME");
    const char* home = SDL_getenv("HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/chess/games";
    if (home && *home)
        return std::string(home) + "/.local/share/chess/games";
    return {};
}

}  // namespace

// chess-replay beside this program writes a finished journal's games into
// the archive, as PGN files; empty when there is none or no archive.
std::vector<std::string> archiveCommand(const std::string& replayProgram)
{
    const std::string directory = archiveDirectory();
    std::error_code error;
    if (directory.empty())
        return {};
    if (!std::filesystem::exists(replayProgram, error)) {
        std::fprintf(stderr,
                     "chess: no chess-replay beside chess to keep the finished games in %s\n",
                     directory.c_str());
        return {};
    }
    return {replayProgram, "--data", std::filesystem::current_path(error).string(), "--archive",
            directory};
}
