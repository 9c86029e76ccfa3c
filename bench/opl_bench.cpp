// The cost of the FM emulation: one second of output while a tone sounds,
// and while the chip rests after its silent tone. The time of one iteration
// in milliseconds, divided by 10, is the share of one core in per cent.
#include <benchmark/benchmark.h>

#include "platform/machine/opl_synth.h"

namespace {

// The game's tone: channel 0 keyed on at frequency number `value`.
void tone(OplSynth& synth, int value)
{
    const int registers[][2] = {{0x20, 0x07},  {0x40, 0x0F}, {0x60, 0xF0}, {0x80, 0xF0},
                                {0xA0, value}, {0x23, 0x0F}, {0x43, 0x00}, {0x63, 0xF0},
                                {0x83, 0xFF},  {0xB0, 0x20}, {0xE0, 0x00}};
    for (const auto& [reg, v] : registers)
        synth.write(reg, v);
}

void secondOfSound(benchmark::State& run, int value, int settleSeconds)
{
    constexpr int rate = 48000;
    OplSynth synth(rate);
    tone(synth, value);
    for (int i = 0; i < settleSeconds * rate; ++i)
        synth.nextSample();
    std::int64_t sum = 0;
    for (auto _ : run) {
        for (int i = 0; i < rate; ++i)
            sum += synth.nextSample();
        benchmark::DoNotOptimize(sum);
    }
}

void toneSounding(benchmark::State& run) { secondOfSound(run, 215, 0); }
void chipResting(benchmark::State& run) { secondOfSound(run, 0, 2); }

}  // namespace

BENCHMARK(toneSounding)->Unit(benchmark::kMillisecond);
BENCHMARK(chipResting)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
