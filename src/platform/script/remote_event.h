// One line of a remote game's messages, read by the script reader: an input
// event a device sends to the one that keeps the game ("pointer 262 120",
// "buttons 1", "key n"), or a line of the game's stream that device sends
// back, with its time from the game's start ("at 12.345 buttons 1", or a
// journal mark: "at 0.000 # clock 45296000"). Whatever the other device
// sends is untrusted: a line too long, of another kind or that the reader
// refuses is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/script/input_script.h"
#include "shared/remote_limits.h"  // remoteLineLimit: no event's line is longer

struct RemoteEvent {
    std::int64_t atMilliseconds = 0;     // a stream line's time; 0 for an input
    std::optional<ScriptAction> action;  // a pointer, buttons or key event
    std::string mark;                    // else a stream line's mark, "# over"
};

// An input line (no time): nullopt when refused.
std::optional<RemoteEvent> readRemoteInput(std::string_view line);
// A stream line (a time, then an event or a mark): nullopt when refused.
std::optional<RemoteEvent> readRemoteStreamLine(std::string_view line);
// An input event of this device's, as a remote game's rule and messages take it.
ScriptAction inputAction(ScriptAction::Kind kind, int x, int y, int buttons,
                         const std::string& key = {});
// The input line of an event ("pointer 262 120", "buttons 1", "key n");
// empty for one no input line carries (a screenshot, a key without a name).
std::string remoteInputLine(const ScriptAction& action);
// A journal line "at T ..." with its time counted from `begin` milliseconds
// on instead; empty for a line without a time or one before `begin`.
std::string rebasedLine(std::string_view line, std::int64_t begin);
