// The mouse driver behind interrupt 0x33, fed by the host with the pointer's
// place and buttons, and read by the host to draw the pointer.
#pragma once

struct MouseDriver {
    int x = 320, y = 100;   // in the driver's 640x200 space
    int buttons = 0;        // bit 0 left, bit 1 right
    int pressedUnseen = 0;  // buttons pressed since the last status read
    int shownCount = -1;    // the pointer is shown while this is 0
    int xMin = 0, xMax = 639, yMin = 0, yMax = 199;
    int mickeysAcross = 8, mickeysDown = 16;
};

extern MouseDriver mouseDriver;

// Host input: the pointer stands at (x, y) of the 640x200 space; the driver
// keeps it within its ranges.
void mouseMovedTo(int x, int y);
void mouseButtonsAre(int buttons);
bool mousePointerShown();
// Where the host last put the pointer, before the driver's ranges kept it in;
// and the driver put back as a checkpoint had it.
struct MousePlace {
    int x = 320, y = 100;
};
MousePlace mouseRawPlace();
void restoreMouseDriver(const MouseDriver& driver, MousePlace raw);
