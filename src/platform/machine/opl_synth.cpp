// The OPL2 emulation: Nuked OPL3 from libadplug, left in the OPL2 mode a reset
// gives it (nothing the game writes reaches the OPL3 registers), resampled
// from the chip's 49716 Hz to the output rate.
#include "platform/machine/opl_synth.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <adplug/nukedopl.h>
}

namespace {

// The sound card's output passes a coupling capacitor, so a steady level out
// of the chip is no sound. The game relies on it: its silent tone stops the
// phase of a keyed-on channel, which leaves the chip's output at a fixed level.
constexpr double couplingCornerHz = 10;

// A chip whose output has not moved for a second with no write has settled:
// its slowest envelope steps come about every 80 ms and its vibrato and
// tremolo cycle several times a second. It stays so until the next write, so
// the emulation rests until then.
constexpr double settledSeconds = 1;

}  // namespace

struct OplSynth::Chip {
    opl3_chip nuked;
};

OplSynth::OplSynth(int sampleRate)
    : chip(std::make_unique<Chip>()), rate(sampleRate),
      couplingPole(std::exp(-2 * std::numbers::pi * couplingCornerHz / sampleRate))
{
    OPL3_Reset(&chip->nuked, static_cast<Bit32u>(sampleRate));
}

OplSynth::~OplSynth() = default;

void OplSynth::write(int reg, int value)
{
    OPL3_WriteReg(&chip->nuked, static_cast<Bit16u>(reg & 0xFF), static_cast<Bit8u>(value));
    unchangedFor = 0;
}

std::int16_t OplSynth::nextSample()
{
    if (unchangedFor < settledSeconds * rate) {
        Bit16s frame[2];
        OPL3_GenerateResampled(&chip->nuked, frame);  // both sides alike in the OPL2 mode
        unchangedFor = frame[0] == chipOutput ? unchangedFor + 1 : 0;
        chipOutput = frame[0];
    }
    const double input = chipOutput;
    lastOutput = couplingPole * (lastOutput + input - lastInput);
    lastInput = input;
    return static_cast<std::int16_t>(std::clamp(std::lround(lastOutput), -32768L, 32767L));
}

std::vector<std::int16_t> renderOplWrites(const std::vector<OplWrite>& writes, int sampleRate,
                                          std::int64_t tailMicroseconds)
{
    struct Cursor {
        std::vector<OplTimedWrite> timed;
        std::size_t next = 0;
        const OplTimedWrite* peek() const { return next < timed.size() ? &timed[next] : nullptr; }
        void pop() { ++next; }
    } cursor;
    for (const OplWrite& w : writes)
        cursor.timed.push_back({sampleAt(w.microseconds, sampleRate),
                                static_cast<std::uint8_t>(w.reg),
                                static_cast<std::uint8_t>(w.value)});
    const std::int64_t end = (writes.empty() ? 0 : writes.back().microseconds) + tailMicroseconds;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(sampleAt(end, sampleRate)));
    OplSynth synth(sampleRate);
    renderFrames(synth, 0, samples, 1, cursor);
    return samples;
}
