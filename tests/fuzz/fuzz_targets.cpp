// The fuzz targets, run in a scratch directory of their own process so that
// parallel workers never share a file, and left again after each input so
// that the fuzzer's own paths keep meaning what they meant.
#include "fuzz_targets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "display/pictures.h"
#include "display/title_pictures.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/machine/control.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/setup_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratchDirectory()
{
    static const fs::path directory = [] {
        fs::path dir = fs::temp_directory_path() / ("chess-fuzz-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(scratchDirectory(), error);
        });
        return dir;
    }();
    return directory;
}

void writeFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs the reader on a fresh headless machine in the scratch directory; its
// own fatal end is one of the outcomes allowed.
int inScratch(const std::function<void()>& read)
{
    const fs::path previous = fs::current_path();
    fs::current_path(scratchDirectory());
    headlessReset();
    state = {};
    setGraphicsMode();
    try {
        read();
    } catch (const FatalError&) {
    }
    closeFiles();
    fs::current_path(previous);
    return 0;
}

int word(const std::uint8_t* at) { return static_cast<std::int16_t>(at[0] | at[1] << 8); }

}  // namespace

int fuzzSetupFile(const std::uint8_t* data, std::size_t size)
{
    return inScratch([&] {
        writeFile("chessdat.dat", data, size);
        readSetupFile();
    });
}

int fuzzSquarePicture(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    return inScratch([&] {
        const std::size_t description = std::min<std::size_t>(data[0], size - 1);
        writeFile("wsq.tpc", data + 1, description);
        writeFile("wsq.PIC", data + 1 + description, size - 1 - description);
        display.squareSize = 20;
        display.boardLeft = 131;
        display.boardTop = 20;
        rules.shadeGrid[3][3] = 1;  // an empty light square: the picture wsq
        display.drawRow = display.drawCol = 3;
        drawSquare();
    });
}

int fuzzTitlePicture(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    return inScratch([&] {
        writeFile("title.gif", data + 6, size - 6);
        showTitlePicture("title", word(data), word(data + 2), word(data + 4));
    });
}
