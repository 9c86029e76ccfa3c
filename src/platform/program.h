// The program that a host runs. The game provides it; the hosts call it from
// their entry, and know nothing else of the game.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Runs the program until it ends: start-up, then games, restarts included.
// Ends by returning; a fatal error ends it with a FatalError.
void runProgram();

// The program's own state as plain bytes, taken where it has settled (at
// programSettled, platform.h), for a checkpoint of the whole machine; and
// that state put back at the same place, so that the program goes on from
// there as it went on then. False, with nothing changed, for bytes this
// build did not write.
std::string programSnapshot();
bool restoreProgram(std::string_view snapshot);

// What the game shows, for the words that tell it to a player who cannot see
// the screen: the board's cells row by row from the top (column 0 at the
// left), each a piece code as the setup file has them (0 and 1 empty; 2..13
// pawn, knight, bishop, rook, king and queen, even codes player 2's, odd
// player 1's), and how many refusals the message line has shown and how
// many moves were taken back since the program started; and the player
// whose turn it is (1 or 2), so that a host that plays each side on its own
// device takes only that side's input.
struct ProgramView {
    std::array<int, 64> board{};
    int playerToMove = 1;
    unsigned refusals = 0;
    unsigned takeBacks = 0;
};
ProgramView programView();
