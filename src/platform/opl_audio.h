// The window host's sound: the FM chip's register writes played through the
// audio device, with the program paced by the device's clock (or by the wall
// clock when there is no device, so that the game still takes its time).
#pragma once

// Opens the audio device; with none, or one that fails, the game is silent.
void audioOpen();
void audioClose();
