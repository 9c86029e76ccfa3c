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
    int index = 0;
    std::int64_t microseconds = 0;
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
        chip.index = value & 0xFF;
    } else if (port == dataPort) {
        traced('d');
        hostFmRegisterWrite(chip.microseconds, chip.index, value & 0xFF);
    }
}

int fmPortRead()
{
    traced('s');
    chip.microseconds += fmStatusReadMicroseconds;
    hostFmClock(chip.microseconds);
    return idleStatus;
}

void fmChipReset()
{
    const bool tracing = chip.tracing;
    chip = FmChip{};  // the trace's memory too
    chip.tracing = tracing;
}

std::int64_t fmChipMicroseconds() { return chip.microseconds; }

void fmTracePorts(bool on) { chip.tracing = on; }

const std::string& fmPortTrace() { return chip.trace; }
