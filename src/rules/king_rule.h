// The king's rule: one step in any direction, or castling once per king.
#pragma once

void kingRule();
// A king that has passed castling's tests castles, unless it castled before:
// its target back from the source, the refusal withdrawn.
void grantCastling();
