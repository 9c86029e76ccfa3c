// The headless host's side of the FM chip: the recording of register writes
// and the files made from it.
#include "platform/headless/opl_record.h"

#include <cstdio>
#include <fstream>

#include "platform/host.h"
#include "platform/machine/fm_chip.h"

namespace {

std::vector<OplWrite> recorded;
bool recordEverything = false;

void putLittleEndian(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    if (recordEverything || recorded.size() < oplRecordBound)
        recorded.push_back({chipMicroseconds, reg, value});
}

void hostFmClock(std::int64_t) {}

void oplRecordReset()
{
    recorded.clear();
    recorded.shrink_to_fit();
    recordEverything = false;
    fmChipReset();
    fmTracePorts(true);
}

void oplRecordEverything() { recordEverything = true; }

const std::vector<OplWrite>& recordedOplWrites() { return recorded; }

bool writeOplLog(const std::string& path)
{
    std::ofstream out(path);
    for (const OplWrite& w : recorded) {
        char line[48];
        std::snprintf(line, sizeof line, "%lld %02x %02x\n", static_cast<long long>(w.microseconds),
                      w.reg, w.value);
        out << line;
    }
    return static_cast<bool>(out.flush());
}

bool writeOplWav(const std::string& path)
{
    const std::vector<std::int16_t> samples =
        renderOplWrites(recorded, oplWavSampleRate, oplWavTailMicroseconds);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    putLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);  // the size of the format block
    putLittleEndian(out, 1, 2);   // PCM
    putLittleEndian(out, 1, 2);   // mono
    putLittleEndian(out, oplWavSampleRate, 4);
    putLittleEndian(out, oplWavSampleRate * 2, 4);  // bytes a second
    putLittleEndian(out, 2, 2);                     // bytes a frame
    putLittleEndian(out, 16, 2);                    // bits a sample
    out.write("data", 4);
    putLittleEndian(out, dataBytes, 4);
    for (const std::int16_t s : samples)
        putLittleEndian(out, static_cast<std::uint16_t>(s), 2);
    return static_cast<bool>(out.flush());
}
