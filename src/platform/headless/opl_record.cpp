// The headless host's side of the FM chip: the recording of register writes
// and the files made from it.
#include "platform/headless/opl_record.h"

#include <cstdio>
#include <memory>

#include "platform/machine/file_writer.h"

#include "platform/host.h"
#include "platform/machine/fm_chip.h"

namespace {

std::vector<OplWrite> recorded;
bool recordEverything = false;

// The register log written as the writes come.
struct StreamedLog {
    explicit StreamedLog(const std::string& path) : out(path) {}
    FileWriter out;
    std::string piece;
};
std::unique_ptr<StreamedLog> streamed;

void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes go to the file in pieces of this size as they fill, the rest
// when `last`.
constexpr std::size_t pieceBytes = 1 << 16;

void writePiece(FileWriter& out, std::string& piece, bool last = false)
{
    if (piece.size() < pieceBytes && !last)
        return;
    out.write(piece);
    piece.clear();
}

void appendLogLine(std::string& piece, const OplWrite& w)
{
    char line[48];
    std::snprintf(line, sizeof line, "%lld %02x %02x\n", static_cast<long long>(w.microseconds),
                  w.reg, w.value);
    piece += line;
}

}  // namespace

void hostFmRegisterWrite(std::int64_t chipMicroseconds, int reg, int value)
{
    if (recordEverything || recorded.size() < oplRecordBound)
        recorded.push_back({chipMicroseconds, reg, value});
    if (streamed) {
        appendLogLine(streamed->piece, {chipMicroseconds, reg, value});
        writePiece(streamed->out, streamed->piece);
    }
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

void oplLogStart(const std::string& path) { streamed = std::make_unique<StreamedLog>(path); }

std::string oplLogFinish()
{
    if (!streamed)
        return {};
    const std::unique_ptr<StreamedLog> log = std::move(streamed);
    writePiece(log->out, log->piece, true);
    log->out.commit();
    return log->out.error();
}

std::string writeOplWav(const std::string& path)
{
    const std::vector<std::int16_t> samples =
        renderOplWrites(recorded, oplWavSampleRate, oplWavTailMicroseconds);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    FileWriter out(path);
    std::string piece = "RIFF";
    putLittleEndian(piece, 36 + dataBytes, 4);
    piece += "WAVEfmt ";
    putLittleEndian(piece, 16, 4);  // the size of the format block
    putLittleEndian(piece, 1, 2);   // PCM
    putLittleEndian(piece, 1, 2);   // mono
    putLittleEndian(piece, oplWavSampleRate, 4);
    putLittleEndian(piece, oplWavSampleRate * 2, 4);  // bytes a second
    putLittleEndian(piece, 2, 2);                     // bytes a frame
    putLittleEndian(piece, 16, 2);                    // bits a sample
    piece += "data";
    putLittleEndian(piece, dataBytes, 4);
    for (const std::int16_t s : samples) {
        putLittleEndian(piece, static_cast<std::uint16_t>(s), 2);
        writePiece(out, piece);
    }
    writePiece(out, piece, true);
    out.commit();
    return out.error();
}
