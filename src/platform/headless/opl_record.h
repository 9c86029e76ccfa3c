// The headless host's FM chip: register writes are recorded with their chip
// time, nothing plays and nothing waits. The recording can be written out as
// a register log or as the sound it makes.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/opl_synth.h"

constexpr int oplWavSampleRate = 48000;
constexpr std::int64_t oplWavTailMicroseconds = 300'000;  // the release after the last write

// Writes kept unless the whole run is asked for: enough for any test, and
// memory stays flat however long a run goes on.
constexpr std::size_t oplRecordBound = 1 << 14;

// A fresh chip: clock at 0, nothing recorded, port accesses traced (up to
// their own bound), the first oplRecordBound writes kept.
void oplRecordReset();
// From now on every write is kept, for a log or a WAV file of the whole run.
void oplRecordEverything();
const std::vector<OplWrite>& recordedOplWrites();

// The register log, one line a write: chip time in microseconds, register
// and value in hex ("123456 a0 0f"). Written as the writes come, so that a
// run of any length needs no more memory: from now on into a temporary file
// beside `path`, which oplLogFinish() puts in its place, whole or not at all.
// Its error naming the file, "" when the log is whole.
void oplLogStart(const std::string& path);
std::string oplLogFinish();
// The recording's sound as 16-bit mono PCM, from chip time 0 to the last
// write and the tail. Written whole or not at all, as the log.
std::string writeOplWav(const std::string& path);
