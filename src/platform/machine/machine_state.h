// The whole machine at a moment the program has settled at (the top of its
// main loop): the screen with its palette and text cursor, the mouse driver,
// the key buffer, the FM chip and the jumps made so far. With the program's
// own snapshot it is all the next event depends on; a checkpoint keeps both.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/fm_chip.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/screen.h"

struct MachineState {
    Screen screen;
    MouseDriver mouse;
    MousePlace mouseRaw;
    std::vector<std::string> keys;
    std::size_t keysTaken = 0;
    FmChipState fm;
    unsigned jumps = 0;
};

// Nothing when a file is open (the program reads its files whole between
// two settled moments, so a settled machine has none open).
std::optional<MachineState> machineState();
void restoreMachine(const MachineState& machine);
// Whether the program has a file open on a channel (files.cpp).
bool anyFileOpen();

// As bytes, for this build to read back; nothing when they are not whole.
std::string machineBytes(const MachineState& machine);
std::optional<MachineState> machineOfBytes(std::string_view bytes);
