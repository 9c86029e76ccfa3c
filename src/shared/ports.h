// The I/O ports the game writes and reads: the VGA palette registers and the
// FM chip.
#pragma once

namespace port {

constexpr int dacReadIndex = 0x3C7;
constexpr int dacWriteIndex = 0x3C8;  // palette write index
constexpr int dacData = 0x3C9;        // palette data, three 6-bit components an entry
constexpr int fmIndexStatus = 0x388;  // FM register index on write, status on read
constexpr int fmData = 0x389;         // FM register data

}  // namespace port
