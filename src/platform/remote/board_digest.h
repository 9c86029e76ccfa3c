// A digest of the board as the screen shows it (FNV-1a of its pixels): two
// devices of a remote game at the same line of its stream must agree on it.
#pragma once

#include <cstdint>

std::uint32_t boardDigest();
