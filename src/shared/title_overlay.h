// The two title pictures: the first fills the screen, the second is laid
// over it at (70, 30) with one colour left out, so the first shows through.
#pragma once

namespace titleOverlay {

constexpr int left = 70, top = 30;
constexpr int transparentIndex = 52;

}  // namespace titleOverlay
