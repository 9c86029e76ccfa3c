// Waiting for one input event and mapping the pointer to a board square.
#pragma once

void waitForInput();
void inputStep();
