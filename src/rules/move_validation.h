// Judging a move from the chosen square to (toRow, toCol), and the report of
// a refused move.
#pragma once

#include "chess/chess.h"

void validateMove();
void refusalReport();
// Refuse the move under validation: the target goes back onto the source.
void refuseMove();
// Whether the move under validation was refused: its target is back on the source.
bool moveRefused();
// The move of a place, from (fromRow, fromCol) to (toRow, toCol): a pawn that
// reaches the last row becomes a queen, the game's only promotion.
chess::Move moveOfPlace();
