// The rule of each kind of piece, run by validateMove for the piece on the
// source square. Each asks the chess core, and refuses the move when the
// piece may not go there.
#pragma once

#include "chess/chess.h"

// The pawn: its steps, its takes, taking in passing; a pawn that reaches the
// last row becomes a queen, the game's only promotion.
void pawnRule(const chess::Move& move);
// The knight, the bishop, the rook and the queen.
void pieceRule(const chess::Move& move);
// The king: its step, and castling, never out of, through or into check.
void kingRule(const chess::Move& move);
