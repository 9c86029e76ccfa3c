// The king's rule: one step in any direction, or castling once per king.
#pragma once

void kingRule();
