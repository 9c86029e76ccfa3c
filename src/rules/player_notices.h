// What the rules tell the player. The rules call these at the moments the
// game's design gives them; the game layer provides them (message line,
// sounds, drawing), so that the rules depend on nothing that draws or plays.
#pragma once

// A refused move: the message "   You can't do that!    " on the message line
// and the refusal tones, both only while a piece is chosen.
void noticeRefusal();
// The king of the player to move has come under attack: "Check" and the alarm.
void noticeCheck();
// No check any longer: the notice erased.
void noticeCheckOver();
// A move was taken back: the board as it is again.
void noticePositionRestored();
// The scan of both kings is done: the status panel.
void noticeKingsScanned();
