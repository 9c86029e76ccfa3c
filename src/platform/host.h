// What each host (the window, or the headless host of tests and replays)
// provides to the platform code that both share. Exactly one host is linked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class InputPoll { key, pointer };

// Text printed before the graphics screen is set (the start-up's text screen).
void hostPrintTextScreen(std::string_view text);
// Grab and put moved this many bytes of video memory; the window host paces
// them like the original machine's video memory.
void hostVideoTransfer(std::size_t bytes);
// Look at the keyboard or pointer once: take in pending events; when nothing
// is pending a host may sleep briefly.
void hostPollInput(InputPoll what);
// Wait until a key may be there (the key buffer is checked by the caller).
void hostWaitForKey();
// The program settled (platform.h's programSettled).
void hostProgramSettled();
// Milliseconds since local midnight.
std::int64_t hostClockMilliseconds();
// Pause for up to the given milliseconds; returns early when a key is typed.
void hostPauseOrKey(int milliseconds);
// The FM chip took a register write at this chip time (microseconds of the
// chip's own clock, which only status reads move on).
void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value);
// A status read moved the chip's clock on; a host that plays the sound holds
// the program back here while the chip runs ahead of it.
void hostFmClock(std::int64_t chipMicroseconds);
