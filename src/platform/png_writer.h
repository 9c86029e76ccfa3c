// Screenshots: the screen as an indexed-colour PNG whose palette holds the
// screen's 256 entries, so pixel values are the screen's colour indices.
#pragma once

#include <string>

// False when the file cannot be written.
bool writeScreenPng(const std::string& path);

// The 6-bit component as 8 bits, so that 63 gives 255.
constexpr int eightBit(int sixBit) { return (sixBit << 2) | (sixBit >> 4); }
