// The rules of the knight, bishop, rook and queen, and the column, row and
// diagonal scans that the line pieces and the pawns share.
#pragma once

#include "rules/board.h"

// A cell that stops a line: any piece, of either player, twins of the mover included.
bool blockingCell(PieceCode code);

// Whether the scan's end cell may block too (a pawn's step) or is passed over
// (a line piece's target, read anew from toRow / toCol at every cell).
enum class ScanTarget { blocks, passes };

// Every cell of the column after row a (the source) up to row b; a blocking
// cell refuses the move.
void columnScan(int column, int a, int b, ScanTarget target);
// The same along a row, from column a to column b.
void rowScan(int row, int a, int b, ScanTarget target);
// The cells between the source and the saved target along a diagonal.
void diagonalScan();

void knightRule();
void bishopRule();
void rookRule();
void queenRule();
