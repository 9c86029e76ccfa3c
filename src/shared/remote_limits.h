// The longest line a remote game's devices send each other (an input event,
// or a line of the game's stream), in characters, and the largest part of a
// checkpoint the host sends in one message (its base64 text is split into
// parts of at most this many characters, far inside what a batch of lines
// may take). web/make-remote-config.js reads both from here for the page, so
// that both sides refuse the same lines and split the same way.
#pragma once

#include <cstddef>

constexpr std::size_t remoteLineLimit = 160;
constexpr std::size_t remoteCheckpointPart = 12000;
