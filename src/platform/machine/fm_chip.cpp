// The FM chip's ports: the index latch, the data port, the status an OPL2
// with idle timers returns, and the chip clock the status reads move on.
#include "platform/machine/fm_chip.h"

#include "platform/host.h"
#include "shared/ports.h"

namespace {

constexpr int indexPort = port::fmIndexStatus;
constexpr int dataPort = port::fmData;
// No timer has run out and none is masked: the undefined low bits read 110.
constexpr int idleStatus = 0x06;

struct FmChip {
    FmChipState state;
    bool tracing = false;
    std::string trace;
};

FmChip chip;

void traced(char access)
{
    if (chip.tracing && chip.trace.size() < fmTraceBound)
        chip.trace += access;
}

}  // namespace

void fmPortWrite(int port, int value)
{
    if (port == indexPort) {
        traced('i');
        chip.state.index = value & 0xFF;
    } else if (port == dataPort) {
        traced('d');
        chip.state.registers[static_cast<std::size_t>(chip.state.index)] =
            static_cast<std::uint8_t>(value);
        hostFmRegisterWrite(chip.state.microseconds, chip.state.index, value & 0xFF);
    }
}

int fmPortRead()
{
    traced('s');
    chip.state.microseconds += fmStatusReadMicroseconds;
    hostFmClock(chip.state.microseconds);
    return idleStatus;
}

void fmChipReset()
{
    const bool tracing = chip.tracing;
    chip = FmChip{};  // the trace's memory too
    chip.tracing = tracing;
}

std::int64_t fmChipMicroseconds() { return chip.state.microseconds; }

void fmTracePorts(bool on) { chip.tracing = on; }

const std::string& fmPortTrace() { return chip.trace; }

FmChipState fmChipState() { return chip.state; }

void restoreFmChip(const FmChipState& state) { chip.state = state; }
