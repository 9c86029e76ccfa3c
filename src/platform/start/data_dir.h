// Where the window program finds its data files (the setup file, the square
// and title pictures): the --data option, else beside an installed program
// (PREFIX/share/chess for PREFIX/games/chess), else the data directory of the
// build tree beside the program, else the directory it was installed to.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The directories searched, in order, for a program in `programDir`.
std::vector<std::filesystem::path> dataDirCandidates(const std::filesystem::path& programDir,
                                                     const std::filesystem::path& installedDir);

struct DataDirChoice {
    std::filesystem::path dir;
    std::string error;  // one line for the user when there is no directory to use
};

// The --data directory when given (it must exist), else the first candidate
// holding the setup file.
DataDirChoice chooseDataDir(const std::string& option,
                            const std::vector<std::filesystem::path>& candidates);

// The directory of the running program.
std::filesystem::path programDirectory(const char* argv0);
