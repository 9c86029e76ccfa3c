// Judging a move from (fromRow, fromCol) to (toRow, toCol), and the report of
// a refused move.
#pragma once

void validateMove();
void refusalReport();
// Refuse the move under validation: the target goes back onto the source.
void refuseMove();
