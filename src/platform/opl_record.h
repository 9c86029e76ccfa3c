// The headless host's FM chip: every register write is recorded with its chip
// time, nothing plays and nothing waits. The recording can be written out as
// a register log or as the sound it makes.
#pragma once

#include <string>
#include <vector>

#include "platform/opl_synth.h"

constexpr int oplWavSampleRate = 48000;
constexpr std::int64_t oplWavTailMicroseconds = 300'000;  // the release after the last write

// A fresh chip: clock at 0, nothing recorded, port accesses traced.
void oplRecordReset();
const std::vector<OplWrite>& recordedOplWrites();

// One line a write: chip time in microseconds, register and value in hex
// ("123456 a0 0f"). False when the file cannot be written.
bool writeOplLog(const std::string& path);
// The recording's sound as 16-bit mono PCM, from chip time 0 to the last
// write and the tail. False when the file cannot be written.
bool writeOplWav(const std::string& path);
