// Pixel-row helpers shared by the passes that move rows sideways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Moves the first `width` 24-bit pixels of a row by `shift` pixels (positive:
// to the right) and turns the pixels it uncovers white. A shift of the whole
// width or more leaves a white row.
inline void ShiftRowWhite(uint8_t* row, int width, int shift) {
  const size_t rowBytes = size_t(width) * 3;
  if (shift >= width || shift <= -width) {
    std::memset(row, 255, rowBytes);
  } else if (shift > 0) {
    const size_t moved = size_t(shift) * 3;
    std::memmove(row + moved, row, rowBytes - moved);
    std::memset(row, 255, moved);
  } else if (shift < 0) {
    const size_t moved = size_t(-shift) * 3;
    std::memmove(row, row + moved, rowBytes - moved);
    std::memset(row + rowBytes - moved, 255, moved);
  }
}
