// The longest line a remote game's devices send each other (an input event,
// or a line of the game's stream), in characters. web/make-remote-config.js
// reads it from here for the page, so that both sides refuse the same lines.
#pragma once

#include <cstddef>

constexpr std::size_t remoteLineLimit = 160;
