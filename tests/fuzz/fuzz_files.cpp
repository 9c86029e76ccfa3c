// A fuzzer for the data files the game reads: the setup file, a square
// picture's description and picture file, and a GIF title picture. Whatever
// the bytes, the program either reads them or ends with its message; nothing
// else may happen. The first byte chooses the file (its value mod 3); for a
// picture the second byte is the length of the description, the rest the
// picture file; for a title the second byte places it, the rest is the GIF.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/pictures.h"
#include "display/title_pictures.h"
#include "platform/control.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "rules/board.h"
#include "rules/setup_file.h"

namespace {

void writeFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool inScratch = [] {
        const auto dir = std::filesystem::temp_directory_path() / "chess-fuzz";
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        return true;
    }();
    (void)inScratch;
    if (size < 2)
        return 0;
    headlessReset();
    state = {};
    setGraphicsMode();
    try {
        if (data[0] % 3 == 0) {
            writeFile("chessdat.dat", data + 1, size - 1);
            readSetupFile();
        } else if (data[0] % 3 == 2) {
            writeFile("title.gif", data + 2, size - 2);
            const int shift = static_cast<std::int8_t>(data[1]);
            showTitlePicture("title", 3 * shift, shift, 52);
        } else {
            const std::size_t description = std::min<std::size_t>(data[1], size - 2);
            writeFile("wsq.tpc", data + 2, description);
            writeFile("wsq.PIC", data + 2 + description, size - 2 - description);
            state.squareSize = 20;
            state.boardLeft = 131;
            state.boardTop = 20;
            state.board(3, 3) = 1;
            state.drawRow = state.drawCol = 3;
            drawSquare();
        }
    } catch (const FatalError&) {
    }
    closeFiles();
    return 0;
}
