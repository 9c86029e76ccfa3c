// The board's digest, over the board's square of the screen.
#include "platform/remote/board_digest.h"

#include "platform/machine/screen.h"
#include "shared/board_place.h"

std::uint32_t boardDigest()
{
    std::uint32_t hash = 2166136261u;
    for (int y = boardPlace::top; y < boardPlace::top + 8 * boardPlace::squareSize; ++y)
        for (int x = boardPlace::leftInPlay;
             x < boardPlace::leftInPlay + 8 * boardPlace::squareSize; ++x) {
            hash ^= screen.pixels[y * 320 + x];
            hash *= 16777619u;
        }
    return hash;
}
