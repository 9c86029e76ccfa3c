// FM register writes and the tone sequences. The status reads after each
// write are the only pacing, as the chip needs between writes.
#include "sound/fm.h"

#include <array>
#include <utility>

#include "platform/platform.h"
#include "shared/ports.h"

namespace {

constexpr int indexPort = port::fmIndexStatus;
constexpr int dataPort = port::fmData;

void readStatus(int times)
{
    for (int i = 0; i < times; ++i)
        readPort(indexPort);
}

void gatedTone(bool open, int value)
{
    if (open)
        fmTone(value);
}

}  // namespace

void fmWrite(int reg, int value)
{
    writePort(indexPort, reg & 0xFF);
    readStatus(6);
    writePort(dataPort, value & 0xFF);
    readStatus(35);
}

void fmTone(int value)
{
    fmWrite(0x20, 0x07);   // modulator: multiple 7, no tremolo or vibrato
    fmWrite(0x40, 0x0F);   // modulator attenuation
    fmWrite(0x60, 0xF0);   // modulator attack 15, decay 0
    fmWrite(0x80, 0xF0);   // modulator sustain 15, release 0
    fmWrite(0xA0, value);  // frequency number, low 8 bits
    fmWrite(0x23, 0x0F);   // carrier: multiple 15
    fmWrite(0x43, 0x00);   // carrier at full volume
    fmWrite(0x63, 0xF0);   // carrier attack 15, decay 0
    fmWrite(0x83, 0xFF);   // carrier sustain 15, release 15
    fmWrite(0xB0, 0x20);   // key on, block 0
    fmWrite(0xE0, 0x00);   // modulator waveform: sine
}

void playRefusalTones(bool audible)
{
    for (int value = 15; value <= 215; value += 10)
        gatedTone(audible, value);
    gatedTone(audible, 0);
}

void checkAlarm(bool audible)
{
    for (int time = 0; time < 3; ++time)
        for (int value = 255; value >= 155; value -= 40)
            gatedTone(audible, value);
    for (int value = 255; value >= 55; value -= 35)
        gatedTone(audible, value);
    gatedTone(audible, 0);
}
