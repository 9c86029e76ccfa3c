// The fuzz targets: each takes any bytes as the contents of the files one
// reader of outside data reads, and runs that reader on them. Whatever the
// bytes, the program either reads them or ends with its message; nothing else
// may happen. The test suite runs the kept inputs through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The setup file: all the bytes are chessdat.dat.
int fuzzSetupFile(const std::uint8_t* data, std::size_t size);
// A square picture: the first byte is the length of its description, the
// next that many bytes the description, the rest the picture file.
int fuzzSquarePicture(const std::uint8_t* data, std::size_t size);
// A title picture: three 16-bit little-endian words (x offset, y offset and
// the skipped colour, -1 for none), then the GIF file.
int fuzzTitlePicture(const std::uint8_t* data, std::size_t size);
// A replay script, and the same bytes as a journal.
int fuzzScript(const std::uint8_t* data, std::size_t size);
// The window's settings file.
int fuzzSettings(const std::uint8_t* data, std::size_t size);
// The window program's command line: the arguments between NUL bytes.
int fuzzWindowCommandLine(const std::uint8_t* data, std::size_t size);
// chess-replay's command line, the same way, run in the scratch directory
// (plain names only, so that it writes nothing outside it).
int fuzzReplayCommandLine(const std::uint8_t* data, std::size_t size);

// A remote game's messages between NUL bytes, each heard by a host and by a
// guest (its game begun halfway through them), whose checkpoint is read as
// the window reads one.
int fuzzRemoteMessages(const std::uint8_t* data, std::size_t size);

// Runs `run` in the scratch directory, emptied afterwards.
int inScratchDirectory(const std::function<void()>& run);
