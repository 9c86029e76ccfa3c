// The FM sounds: the register writes of a tone and their pacing by status
// reads, the tone sequences and their gate, the rendered sound, and the files
// the replay tool writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/headless/opl_record.h"
#include "platform/machine/fm_chip.h"
#include "rules/board.h"
#include "rules/player_notices.h"
#include "sound/fm.h"
#include "support.h"

namespace {

// Plays tones on the recorded FM chip and checks the register writes, their times and the sound
// rendered from them. A tone is a block of 11 writes, and the helpers cut the recording into such
// blocks to get back the frequency values. Time comes from counted status reads, not from a real
// clock, so the expected times are exact. The recording and the clock run on until a reset, so a
// test that plays several sequences must call headlessReset before each. The last test runs the
// replay program instead and checks the files it writes.
constexpr int rate = oplWavSampleRate;

// The port accesses of one register write.
const std::string oneWrite = "i" + std::string(6, 's') + "d" + std::string(35, 's');

// Only the value for 0xA0, the low byte of the frequency number, differs between tones. It stands
// at index 4, which toneValues and the glide test rely on.
std::vector<std::pair<int, int>> toneRegisters(int value)
{
    return {{0x20, 0x07}, {0x40, 0x0F}, {0x60, 0xF0}, {0x80, 0xF0}, {0xA0, value}, {0x23, 0x0F},
            {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0xFF}, {0xB0, 0x20}, {0xE0, 0x00}};
}

// The frequency numbers of the tones in the recording, each checked to be a
// whole tone's writes.
std::vector<int> toneValues()
{
    const auto& writes = recordedOplWrites();
    std::vector<int> values;
    // Takes whole blocks of 11 only; writes left over at the end are caught by the remainder check
    // after the loop. A wrong register or value is reported, but the value is still collected.
    for (std::size_t first = 0; first + 11 <= writes.size(); first += 11) {
        const int value = writes[first + 4].value;
        for (std::size_t i = 0; i < 11; ++i) {
            const auto [reg, expected] = toneRegisters(value)[i];
            EXPECT_EQ(writes[first + i].reg, reg) << "tone " << first / 11 << ", write " << i;
            EXPECT_EQ(writes[first + i].value, expected)
                << "tone " << first / 11 << ", write " << i;
        }
        values.push_back(value);
    }
    EXPECT_EQ(writes.size() % 11, 0u);
    return values;
}

int zeroCrossings(std::span<const std::int16_t> samples)
{
    int crossings = 0;
    // Zero counts as positive, so silence at exactly 0 gives no crossings. A plain tone crosses
    // twice in a period, which makes the count a measure of pitch.
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}

// The samples must not be empty, as the sum is divided by their number.
double rms(std::span<const std::int16_t> samples)
{
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

std::size_t sampleOf(std::int64_t microseconds)
{
    return static_cast<std::size_t>(sampleAt(microseconds, rate));
}

// Opens the gate by setting a chosen piece after the reset. The game state is global, so TearDown
// clears it again for the tests that follow.
class Sound : public testing::Test {
protected:
    void SetUp() override
    {
        headlessReset();
        state = {};
        state.chosenPiece = 3;  // a piece is chosen: the gate is open
    }
    void TearDown() override { state = {}; }
};

}  // namespace

TEST_F(Sound, ToneIsElevenWritesEachPacedBySixAndThirtyFiveStatusReads)
{
    fmTone(0x5A);
    const auto& writes = recordedOplWrites();
    ASSERT_EQ(writes.size(), 11u);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].reg, toneRegisters(0x5A)[i].first) << "write " << i;
        EXPECT_EQ(writes[i].value, toneRegisters(0x5A)[i].second) << "write " << i;
        // Only status reads move the chip clock: 6 before the data, 41 a write.
        EXPECT_EQ(writes[i].microseconds,
                  static_cast<std::int64_t>(6 + 41 * i) * fmStatusReadMicroseconds);
    }
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += oneWrite;
    EXPECT_EQ(fmPortTrace(), eleven);
}

TEST_F(Sound, WriteSendsTheLowBytesOfRegisterAndValue)
{
    // Both arguments are wider than a byte: 0x1A0 must go out as 0xA0 and 0x2FF as 0xFF.
    fmWrite(0x1A0, 0x2FF);
    EXPECT_EQ(fmPortTrace(), oneWrite);
    ASSERT_EQ(recordedOplWrites().size(), 1u);
    EXPECT_EQ(recordedOplWrites()[0], (OplWrite{6 * fmStatusReadMicroseconds, 0xA0, 0xFF}));
}

TEST_F(Sound, SequencesPlayTheirTonesInOrderAndLastAsLongAsTheGameMeant)
{
    struct Case {
        const char* name;
        std::function<void()> play;
        std::vector<int> values;
        double shortestSeconds, longestSeconds;
    };
    std::vector<int> glide;
    // 15 to 215 in steps of 10 is 21 tones; the closing 0 makes 22. At 11 writes of 41 status
    // reads and 20 microseconds a read, they last 22 * 9,020 = 198,440 microseconds, inside the
    // limits below.
    for (int v = 15; v <= 215; v += 10)
        glide.push_back(v);
    glide.push_back(0);
    const std::vector<int> alarm = {255, 215, 175, 255, 215, 175, 255, 215,
                                    175, 255, 220, 185, 150, 115, 80,  0};
    const Case cases[] = {
        {"refusal", [] { playRefusalTones(true); }, glide, 0.18, 0.22},
        {"check alarm", [] { checkAlarm(true); }, alarm, 0.13, 0.16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, toneValues would also return the tones of the case before, and the
        // clock would include their time.
        headlessReset();
        c.play();
        EXPECT_EQ(toneValues(), c.values);
        const double seconds = static_cast<double>(fmChipMicroseconds()) / 1e6;
        EXPECT_GE(seconds, c.shortestSeconds);
        EXPECT_LE(seconds, c.longestSeconds);
    }
}

TEST_F(Sound, TonesSoundOnlyWhileAPieceIsChosen)
{
    struct Case {
        int chosenPiece;
        bool sounds;
    };
    // 0 and 1 are the codes of empty squares; 2 and 13 are the lowest and highest piece codes.
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {13, true}};
    for (const Case& c : cases)
        for (const auto play : {noticeRefusal, noticeCheck}) {
            SCOPED_TRACE("chosenPiece " + std::to_string(c.chosenPiece));
            headlessReset();
            state.chosenPiece = c.chosenPiece;
            // The other marks of a choice are the same in all cases, so only the piece code can
            // decide whether a tone sounds.
            state.pieceChosen = true;
            state.chosenOwner = state.currentPlayer;
            play();
            if (c.sounds) {
                EXPECT_FALSE(recordedOplWrites().empty());
            } else {
                EXPECT_EQ(fmPortTrace(), "");  // not even a status read
                EXPECT_EQ(fmChipMicroseconds(), 0);
            }
        }
}

TEST_F(Sound, GlideRisesInPitchAndItsLastToneIsSilence)
{
    playRefusalTones(true);
    const auto& writes = recordedOplWrites();
    ASSERT_EQ(writes.size(), 22u * 11);
    // The last window read below ends 350,000 microseconds after the silent tone's frequency write
    // at 192,820, so the rendering has to run well past the last write at 197,740.
    const std::vector<std::int16_t> sound = renderOplWrites(writes, rate, 400'000);
    const std::span<const std::int16_t> all(sound);

    // From the first write to the silent tone's frequency write.
    const std::size_t start = sampleOf(writes.front().microseconds);
    // Index 4 of the 22nd tone. The key stays on from tone to tone, so the pitch changes at the
    // frequency write and not at the key-on write that follows it.
    const std::size_t silent = sampleOf(writes[21 * 11 + 4].microseconds);
    const std::size_t window = sampleOf(50'000);
    // Keeps the two windows apart, and keeps silent - window below from wrapping round, as the
    // indices are unsigned.
    ASSERT_GT(silent - start, 2 * window);
    const auto early = all.subspan(start, window);
    const auto late = all.subspan(silent - window, window);
    EXPECT_GT(rms(early), 1000);
    EXPECT_GT(rms(late), 1000);
    const int earlyCrossings = zeroCrossings(early), lateCrossings = zeroCrossings(late);
    // The pitch follows the value in 0xA0, since the octave and the high frequency bits stay 0.
    // The early window hears values 15 to 65 and the late one 165 to 215, so three times the
    // crossings leaves some margin.
    EXPECT_GT(lateCrossings, 3 * earlyCrossings) << earlyCrossings << " then " << lateCrossings;

    // The silent tone leaves the chip at a steady level, which fades out of
    // the card's output within a tenth of a second or so.
    const auto after = all.subspan(silent + sampleOf(150'000), sampleOf(200'000));
    EXPECT_LT(rms(after), rms(late) / 100);
}

TEST(SoundFiles, ReplayWritesTheRegisterLogAndTheSoundOfARefusal)
{
    // Becomes the current directory, so the relative file names in the shell command below land in
    // it.
    const DataDirectory data;
    // A right click on the chosen square is refused with a piece chosen.
    data.write("refused.txt", "left 6 4\nright 6 4\n");
    const std::string command =
        std::string(CHESS_REPLAY) +
        " --opl out.opl --wav out.wav refused.txt > report.json 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream log(data.path() / "out.opl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 22u * 11);
    // A line holds the time in microseconds, then register and value in hex. The first data write
    // follows 6 status reads of 20 microseconds, which gives 120.
    EXPECT_EQ(lines[0], "120 20 07");
    // The fifth write comes after 6 + 41 * 4 = 170 reads, at 3400, and carries the glide's first
    // value, 15.
    EXPECT_EQ(lines[4], "3400 a0 0f");
    // Write 242 comes after 6 + 41 * 241 = 9,887 reads, at 197,740.
    EXPECT_EQ(lines.back(), "197740 e0 00");

    std::ifstream wav(data.path() / "out.wav", std::ios::binary);
    const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(wav), {});
    // The checks below read at fixed places in a 44-byte header, so a shorter file must stop the
    // test here.
    ASSERT_GE(bytes.size(), 44u);
    // Reads a little-endian number by starting at its highest byte: the bytes 10 00 give 16.
    const auto word = [&](std::size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | bytes[at + static_cast<std::size_t>(i)];
        return v;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(word(20, 2), 1u);  // PCM
    EXPECT_EQ(word(22, 2), 1u);  // mono
    EXPECT_EQ(word(24, 4), static_cast<std::uint32_t>(rate));
    EXPECT_EQ(word(34, 2), 16u);
    const std::uint32_t dataBytes = word(40, 4);
    EXPECT_EQ(dataBytes, bytes.size() - 44);
    // Two bytes a sample, from time 0 to the last write plus the tail.
    EXPECT_EQ(dataBytes, 2 * sampleAt(197'740 + oplWavTailMicroseconds, rate));
}
