// The machine's state taken and put back, and as bytes.
#include "platform/machine/machine_state.h"

#include "platform/machine/control.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/snapshot_bytes.h"
#include "platform/platform.h"

// Gathers the state held by the screen, mouse, keyboard, FM chip and jump counter into one value,
// puts such a value back, and turns it into bytes and back again. The writer and the reader go
// through the fields in the same order with no tags between them, so a field added, dropped or
// moved in one must change in the other too.
std::optional<MachineState> machineState()
{
    if (anyFileOpen())
        return std::nullopt;
    // The values stand in the order in which MachineState declares its fields.
    return MachineState{screen,      mouseDriver,   mouseRawPlace(),   keysWaiting(),
                        keysTaken(), fmChipState(), programJumpCount()};
}

void restoreMachine(const MachineState& machine)
{
    screen = machine.screen;
    // Set after the copy, which would otherwise overwrite it with the saved flag.
    screen.changed = true;
    restoreMouseDriver(machine.mouse, machine.mouseRaw);
    restoreKeyboard(machine.keys, machine.keysTaken);
    restoreFmChip(machine.fm);
    resetProgramJumpCount(machine.jumps);
}

std::string machineBytes(const MachineState& machine)
{
    SnapshotWriter out;
    const Screen& screen = machine.screen;  // its fields, without `changed`
    out.put(screen.pixels);
    out.put(screen.palette);
    out.put(screen.graphicsMode);
    out.put(screen.textRow);
    out.put(screen.textColumn);
    out.put(screen.textColour);
    out.put(screen.dacWriteIndex);
    out.put(screen.dacComponent);
    out.put(machine.mouse);
    out.put(machine.mouseRaw);
    // The count goes ahead of the keys so that the reader knows how many texts follow.
    out.put(static_cast<std::uint64_t>(machine.keys.size()));
    for (const std::string& key : machine.keys)
        out.putText(key);
    out.put(machine.keysTaken);
    out.put(machine.fm.index);
    out.put(machine.fm.microseconds);
    out.put(machine.fm.registers);
    out.put(machine.jumps);
    // A member of a local is not moved by a plain return, so the move saves a copy.
    return std::move(out.bytes);
}

std::optional<MachineState> machineOfBytes(std::string_view bytes)
{
    SnapshotReader in(bytes);
    MachineState machine;
    Screen& screen = machine.screen;
    in.get(screen.pixels);
    in.get(screen.palette);
    in.get(screen.graphicsMode);
    in.get(screen.textRow);
    in.get(screen.textColumn);
    in.get(screen.textColour);
    in.get(screen.dacWriteIndex);
    in.get(screen.dacComponent);
    in.get(machine.mouse);
    in.get(machine.mouseRaw);
    std::uint64_t keys = 0;
    in.get(keys);
    // Tested before the resize, so a damaged count cannot ask for a huge list; 15 keys pass and 16
    // are refused.
    if (keys > keyBufferSize)
        return std::nullopt;
    machine.keys.resize(keys);
    for (std::string& key : machine.keys)
        in.getText(key);
    in.get(machine.keysTaken);
    in.get(machine.fm.index);
    in.get(machine.fm.microseconds);
    in.get(machine.fm.registers);
    in.get(machine.jumps);
    // One test at the end covers the reads above, and bytes left over are refused as well.
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return machine;
}
