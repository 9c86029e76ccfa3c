// The program that a host runs. The game provides it; the hosts call it from
// their entry, and know nothing else of the game.
#pragma once

// Runs the program until it ends: start-up, then games, restarts included.
// Ends by returning; a fatal error ends it with a FatalError.
void runProgram();
