// The keyboard buffer that the hosts fill: each key is one character, or the
// character 0 and the scan code for an extended key (arrows, F1..F10, ...).
#pragma once

#include <string>
#include <vector>

constexpr std::size_t keyBufferSize = 15;  // like the BIOS buffer, further keys are lost

void pushKey(const std::string& key);
bool keyWaiting();
void clearKeyBuffer();
// How many keys the program has taken from the buffer so far.
std::size_t keysTaken();
// The keys waiting, oldest first, and the buffer put back as a checkpoint had it.
std::vector<std::string> keysWaiting();
void restoreKeyboard(const std::vector<std::string>& keys, std::size_t taken);

// Scan codes of the extended keys the hosts deliver.
namespace scanCode {
constexpr char up = 0x48, down = 0x50, left = 0x4B, right = 0x4D;
constexpr char home = 0x47, end = 0x4F, pageUp = 0x49, pageDown = 0x51;
constexpr char insert = 0x52, del = 0x53;
constexpr char f1 = 0x3B;  // F2..F10 follow
}  // namespace scanCode

inline std::string extendedKey(char code) { return std::string(1, '\0') + code; }
