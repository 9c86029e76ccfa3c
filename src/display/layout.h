// The screen around the board: the framed left panel, the status panel and
// the message line.
#pragma once

void drawFrame();
void drawStatusPanel();
void serviceMessageLine();
// The ageing of the message line alone, as the input wait applies it.
void ageMessageLine();
