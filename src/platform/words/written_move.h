// A move as players write it: the short algebraic notation of score sheets
// ("Nf3", "exd5", "O-O", "O-O-O", "e8=Q", "Qh4+"), or its two squares
// ("e2e4"), read against the moves the game's view lists for the player to
// move. What the move then does is the game's to decide: it is played as
// the game's own two clicks.
#pragma once

#include <string_view>

#include "platform/program.h"
#include "platform/words/typed_move.h"

// The move the text names in the game as it is, or nothing with the sentence
// that says why: no such move, or more than one ("Two knights can go to
// d2: from b1 and f3. Say which, such as Nbd2.").
TypedMoveReading readWrittenMove(std::string_view text, const ProgramView& view);
