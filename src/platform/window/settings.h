// The window as it was last left (its size, full screen or not, the board's
// coordinates shown or not), kept between
// starts in a small text file. A missing or broken file gives the defaults.
#pragma once

#include <filesystem>
#include <string>

struct WindowSettings {
    int width = 0, height = 0;  // 0: the default size
    bool fullscreen = false;
    bool coordinates = false;  // the board's coordinates beside the picture
    bool operator==(const WindowSettings&) const = default;
};

// XDG_CONFIG_HOME/chess/settings, else HOME/.config/chess/settings; empty
// when neither variable is set (arguments: their values, or nullptr).
std::filesystem::path settingsPath(const char* xdgConfigHome, const char* home);

// `problem`, when given, is set for a file that is there but cannot be read
// (a directory, a FIFO, a device, one too large), naming it.
WindowSettings readSettings(const std::filesystem::path& file, std::string* problem = nullptr);
// Writes the file (and its directory) whole or not at all; the error naming
// the file, empty on success.
std::string writeSettings(const std::filesystem::path& file, const WindowSettings& settings);

// The sizes a remembered window may have.
constexpr int smallestWindowWidth = 320, smallestWindowHeight = 240;
constexpr int largestWindowSide = 16384;
