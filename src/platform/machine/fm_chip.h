// The FM chip behind ports 0x388 (index and status) and 0x389 (data), with the
// chip's own clock: each status read takes a fixed span of it, and the host is
// told of every register write at the chip time it was made.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Chip time one status read takes. The game paces its writes only by status
// reads, 41 a write, which makes its refused-move glide last about 0.2 s.
constexpr std::int64_t fmStatusReadMicroseconds = 20;

void fmPortWrite(int port, int value);
int fmPortRead();

// What a checkpoint keeps of the chip: the latched index, the chip's clock
// and the last value written to each register.
struct FmChipState {
    int index = 0;
    std::int64_t microseconds = 0;
    std::array<std::uint8_t, 256> registers{};
};
FmChipState fmChipState();
void restoreFmChip(const FmChipState& state);

// Back to the state at power-on: no index latched, clock at 0, trace empty.
void fmChipReset();
std::int64_t fmChipMicroseconds();

// While tracing, every port access since the last reset adds one letter:
// 'i' an index write, 'd' a data write, 's' a status read; the first
// fmTraceBound of them are kept.
constexpr std::size_t fmTraceBound = 1 << 16;
void fmTracePorts(bool on);
const std::string& fmPortTrace();
