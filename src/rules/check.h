// Check detection: both kings are looked at once per pass of the main loop.
#pragma once

#include "rules/board.h"

// PlayerToMove announces or erases check; LastMover takes back a move that
// left the mover's own king attacked.
enum class KingTestMode { PlayerToMove, LastMover };

// Is the king of kingOwner attacked by the other player's pieces, and what
// follows from it in this mode.
void testKing(Player kingOwner, KingTestMode mode);
void scanKings();
