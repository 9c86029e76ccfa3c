// The game's sounds on the FM chip: one instrument on channel 0 whose pitch
// is stepped, a rising glide for a refused move and a falling check alarm.
#pragma once

void fmWrite(int reg, int value);
void fmTone(int value);
void playRefusalTones();
void checkAlarm();
