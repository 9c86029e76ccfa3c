// The window host's sound: the FM chip's register writes played through the
// audio device, with the program paced by the device's clock (or by the wall
// clock when there is no device, so that the game still takes its time).
#pragma once

#include <chrono>
#include <optional>

// Opens the audio device; with none, or one that fails, the game is silent
// and says so once. `muted`: the sound starts switched off.
void audioOpen(bool muted);
void audioClose();
// Switched off, the chip goes on running and the device plays silence.
void audioSetMuted(bool muted);
bool audioMuted();
// An input event came: the device, closed after a silence, opens again, so
// that a tone the input brings finds it running.
void audioWake();
// Closes the device once nothing has sounded for a while. Returns when to
// look again while it stays open, nothing once it is closed.
std::optional<std::chrono::steady_clock::time_point> audioIdle();
// While a game is brought back from the journal its sounds are not played
// and nothing waits for them; the chip's registers are its own.
void audioSkip(bool on);
