// The window program's command line: one table of options, parsed into the
// choices the window host acts on. An option is added by a row in the table
// (options.cpp) and a field here.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool version = false;
    std::string dataDir;             // --data DIR; empty: search for it
    std::optional<bool> fullscreen;  // --fullscreen / --window; unset: as last time
    int scale = 0;                   // --scale N; 0: as last time
    bool mute = false;               // --mute
    bool speak = false;              // --speak: the game read aloud
    // --coordinates / --no-coordinates: a to h and 1 to 8 beside the
    // picture; unset: as last time
    std::optional<bool> coordinates;
    bool newGame = false;    // --new: the game left in progress is not brought back
    std::string recordPath;  // --record FILE; empty: no recording
    // A remote game: hosted here (--remote, this device playing --side), or
    // joined (--join LINK); --remote-config FILE names its servers.
    bool remote = false;
    int side = 1;
    std::string join, remoteConfig;
    // --renderer: how the picture reaches the window. Drawn by the processor
    // into the window's own pixels (the least memory, and fast enough at this
    // size), or through the graphics card's OpenGL.
    enum class Renderer { software, gpu } renderer = Renderer::software;
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line for the user; empty when the command line is good
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string optionsHelp(const std::string& program);

constexpr int largestScale = 16;
