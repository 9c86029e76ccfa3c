// Check detection: both kings are looked at once per pass of the main loop,
// and castling asks the same attack test about the squares a king crosses.
#pragma once

#include <string>

// Probe only reports an attack in attackFound; PlayerToMove announces or
// erases check; LastMover takes back a move that left the mover's king attacked.
enum class KingTestMode { Probe, PlayerToMove, LastMover };

// Is the square (kingRow, kingCol) attacked by the other player's pieces of
// kingOwner ("1" or "2"), and what follows from it in this mode. The square
// itself is not read.
void testKing(int kingRow, int kingCol, std::string kingOwner, KingTestMode mode);
void scanKings();
