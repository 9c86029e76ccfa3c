// The mouse driver behind interrupt 0x33.
#include "platform/machine/mouse_driver.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/platform.h"

// Keeps the pointer's state between the host, which reports moves and buttons, and the program,
// which asks through interrupt calls chosen by ax. The place last asked for is held apart from the
// clamped one, and each new place or range works out the clamped one afresh.
MouseDriver mouseDriver;

namespace {

constexpr int mouseInterrupt = 0x33;
int rawX = 320, rawY = 100;  // where the host last put the pointer, before clamping

// Clamping starts from the raw place, so nothing is lost while a range is narrow: raw x 500 under
// a maximum of 300 gives 300, and gives 500 again once the maximum is 639.
void clampToRanges()
{
    mouseDriver.x = std::clamp(rawX, mouseDriver.xMin, mouseDriver.xMax);
    mouseDriver.y = std::clamp(rawY, mouseDriver.yMin, mouseDriver.yMax);
}

// The two ends may come in either order; std::clamp needs the low one first.
void setRange(int& low, int& high, int a, int b)
{
    low = std::min(a, b);
    high = std::max(a, b);
    clampToRanges();
}

}  // namespace

void mouseMovedTo(int x, int y)
{
    rawX = x;
    rawY = y;
    clampToRanges();
}

void mouseButtonsAre(int buttons)
{
    // Must come before the old buttons are overwritten: going from 1 to 3 adds only 3 & ~1 = 2.
    mouseDriver.pressedUnseen |= buttons & ~mouseDriver.buttons & 3;
    mouseDriver.buttons = buttons & 3;
}

bool mousePointerShown() { return mouseDriver.shownCount == 0; }

MousePlace mouseRawPlace() { return {rawX, rawY}; }

void restoreMouseDriver(const MouseDriver& driver, MousePlace raw)
{
    mouseDriver = driver;
    rawX = raw.x;
    rawY = raw.y;
}

void softwareInterrupt(int number, std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                       std::int16_t& dx)
{
    if (number != mouseInterrupt)
        return;
    MouseDriver& d = mouseDriver;
    switch (ax) {
    case 0:  // reset: present, two buttons, defaults
        d.shownCount = -1;
        d.pressedUnseen = 0;
        d.xMin = 0, d.xMax = 639, d.yMin = 0, d.yMax = 199;
        d.mickeysAcross = 8, d.mickeysDown = 16;
        clampToRanges();
        ax = -1;
        bx = 2;
        break;
    case 1:
        // Hides add up but shows stop at 0: after two hides from 0 it takes two shows to bring the
        // pointer back.
        d.shownCount = std::min(d.shownCount + 1, 0);
        break;
    case 2:
        --d.shownCount;
        break;
    case 3:
        // Polled first, so that input the host reports during the poll is in this answer.
        hostPollInput(InputPoll::pointer);
        // A press that was over before this read still shows once, so a
        // quick tap is not lost between two reads.
        bx = static_cast<std::int16_t>(d.buttons | d.pressedUnseen);
        d.pressedUnseen = 0;
        cx = static_cast<std::int16_t>(d.x);
        dx = static_cast<std::int16_t>(d.y);
        break;
    case 4:
        mouseMovedTo(cx, dx);
        break;
    case 7:
        setRange(d.xMin, d.xMax, cx, dx);
        break;
    case 8:
        setRange(d.yMin, d.yMax, cx, dx);
        break;
    case 15:
        d.mickeysAcross = cx;
        d.mickeysDown = dx;
        break;
    default:
        break;
    }
}
