// The I/O ports the game writes: the VGA palette registers and the FM chip.
#include "shared/ports.h"
#include "platform/machine/fm_chip.h"
#include "platform/machine/screen.h"
#include "platform/platform.h"

namespace {

using namespace port;

void writeDacComponent(int value)
{
    Rgb6& entry = screen.palette[screen.dacWriteIndex];
    const auto component = static_cast<std::uint8_t>(value & 0x3F);  // the DAC keeps 6 bits
    if (screen.dacComponent == 0)
        entry.red = component;
    else if (screen.dacComponent == 1)
        entry.green = component;
    else
        entry.blue = component;
    screen.changed = true;
    if (++screen.dacComponent == 3) {
        screen.dacComponent = 0;
        screen.dacWriteIndex = (screen.dacWriteIndex + 1) & 0xFF;
    }
}

}  // namespace

void writePort(int port, int value)
{
    value &= 0xFF;
    switch (port) {
    case dacReadIndex:
        break;  // only reads of the palette would see it
    case dacWriteIndex:
        screen.dacWriteIndex = value;
        screen.dacComponent = 0;
        break;
    case dacData:
        writeDacComponent(value);
        break;
    case fmIndexStatus:
    case fmData:
        fmPortWrite(port, value);
        break;
    default:
        break;
    }
}

int readPort(int port)
{
    if (port == fmIndexStatus)
        return fmPortRead();
    return 0xFF;  // nothing answers: the bus floats high
}
