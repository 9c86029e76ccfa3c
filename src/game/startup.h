// The program's start-up, the new game that follows it, and the main loop.
#pragma once

#include "platform/program.h"

void startUp();
[[noreturn]] void newGame();
[[noreturn]] void mainLoop();
