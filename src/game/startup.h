// The program's start-up, the new game that follows it, and the main loop.
#pragma once

// Runs the program until it ends: start-up, then games, restarts included.
void runProgram();
void startUp();
[[noreturn]] void newGame();
[[noreturn]] void mainLoop();
