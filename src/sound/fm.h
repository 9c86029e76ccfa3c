// The game's sounds on the FM chip: one instrument on channel 0 whose pitch
// is stepped, a rising glide for a refused move and a falling check alarm.
#pragma once

void fmWrite(int reg, int value);
void fmTone(int value);
// Each tone of these sounds only when `audible` (the game: while a piece is chosen).
void playRefusalTones(bool audible);
void checkAlarm(bool audible);
