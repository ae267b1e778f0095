// Pixel-row helpers shared by the passes that move rows sideways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Moves the first `width` pixels of `bytes` bytes each of a row by `shift`
// pixels (positive: to the right) and sets the bytes of the pixels it
// uncovers to `fill`. A shift of the whole width or more fills the row.
inline void ShiftRowFill(uint8_t* row, int width, int shift, uint8_t fill, size_t bytes = 3) {
  const size_t rowBytes = size_t(width) * bytes;
  if (shift >= width || shift <= -width) {
    std::memset(row, fill, rowBytes);
  } else if (shift > 0) {
    const size_t moved = size_t(shift) * bytes;
    std::memmove(row + moved, row, rowBytes - moved);
    std::memset(row, fill, moved);
  } else if (shift < 0) {
    const size_t moved = size_t(-shift) * bytes;
    std::memmove(row, row + moved, rowBytes - moved);
    std::memset(row + rowBytes - moved, fill, moved);
  }
}

// The same for 24-bit pixels, uncovering white.
inline void ShiftRowWhite(uint8_t* row, int width, int shift) { ShiftRowFill(row, width, shift, 255); }
