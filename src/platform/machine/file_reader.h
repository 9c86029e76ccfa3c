// Reading outside files with bounds: only a regular file is read, opened so
// that a FIFO cannot block, never more than a cap well above any real file of
// its kind. A directory, a FIFO, a device or a file too large gets its own
// message, not "File not found".
#pragma once

#include <cstddef>
#include <string>

// Caps: the setup file and the pictures, the settings file, a PGN file, and
// one line of a replay script or journal (whose length has no cap).
constexpr std::size_t dataFileLimit = 16u << 20;
constexpr std::size_t settingsFileLimit = 64u << 10;
constexpr std::size_t pgnFileLimit = 256u << 20;
constexpr std::size_t scriptLineLimit = 4096;

// Why the file cannot be read as a regular file ("File not found", "Is a
// directory", "Is a FIFO", "Is a device", "Not a regular file", "File too
// large"), or empty when it can. `limit` 0: no size cap.
std::string fileProblem(const std::string& path, std::size_t limit);
// The whole file into `bytes`; returns the problem, empty on success.
std::string readBoundedFile(const std::string& path, std::size_t limit, std::string& bytes);
