// chess-replay's command line: one table of options (replay_options.cpp),
// parsed into the choices the tool acts on.
#pragma once

#include <string>

struct ReplayOptions {
    bool help = false, version = false;
    std::string dataDir;  // empty: searched
    std::string shotDir = ".", titleShot, scriptPath;
    std::string oplPath, wavPath;  // the FM chip's register writes and their sound
    std::string pgnPath, pgnOutPath;
    std::string archiveDir;  // every finished game of a journal, a PGN file each
    int gameNumber = 1;
    bool gameGiven = false;
};

// The choices, or one line on what is wrong with the command line.
std::string parseReplayOptions(int argc, char** argv, ReplayOptions& options);

// What --help prints.
std::string replayHelp();
