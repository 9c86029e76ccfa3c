// The sound of the FM chip: an OPL2 emulation that turns register writes into
// samples, and the loop that applies timed writes sample by sample. Both the
// window's audio device and the headless host's WAV files use it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A register write at the chip's own time, in microseconds.
struct OplWrite {
    std::int64_t microseconds = 0;
    int reg = 0;
    int value = 0;
    bool operator==(const OplWrite&) const = default;
};

// A register write placed on the output's sample count.
struct OplTimedWrite {
    std::int64_t sample = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

// One OPL2 as it sounds out of the sound card, at any output rate.
class OplSynth {
public:
    explicit OplSynth(int sampleRate);
    ~OplSynth();
    OplSynth(const OplSynth&) = delete;
    OplSynth& operator=(const OplSynth&) = delete;

    int sampleRate() const { return rate; }
    void write(int reg, int value);
    std::int16_t nextSample();

private:
    struct Chip;
    std::unique_ptr<Chip> chip;
    int rate;
    double couplingPole;  // the card's output coupling, a high-pass
    double lastInput = 0, lastOutput = 0;
    std::int16_t chipOutput = 0;  // the chip's latest sample
    int unchangedFor = 0;         // samples since the chip's output last moved or a write came
};

// Fills interleaved frames of `channels` equal samples, the first being sample
// number `firstSample` of the output. Each write that `writes` hands over
// (peek() gives the next or nullptr, pop() takes it) is applied just before
// the sample it is placed on; one placed earlier is applied at once.
template <class Writes>
void renderFrames(OplSynth& synth, std::int64_t firstSample, std::span<std::int16_t> out,
                  int channels, Writes& writes)
{
    const std::size_t frames = out.size() / static_cast<std::size_t>(channels);
    auto frame = out.begin();
    for (std::size_t i = 0; i < frames; ++i, frame += channels) {
        const std::int64_t sample = firstSample + static_cast<std::int64_t>(i);
        for (auto* w = writes.peek(); w && w->sample <= sample; w = writes.peek()) {
            synth.write(w->reg, w->value);
            writes.pop();
        }
        std::fill_n(frame, channels, synth.nextSample());
    }
}

// The sample a chip time falls on at this output rate.
constexpr std::int64_t sampleAt(std::int64_t microseconds, int sampleRate)
{
    return microseconds * sampleRate / 1'000'000;
}

// Mono samples of a run's writes, from chip time 0 to the last write and then
// `tailMicroseconds` more.
std::vector<std::int16_t> renderOplWrites(const std::vector<OplWrite>& writes, int sampleRate,
                                          std::int64_t tailMicroseconds);
