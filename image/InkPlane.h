// A borrowed picture in which one byte of each pixel tells ink: below 128.
// The aliased text masks, drawn black (0) on white (255).
#pragma once

#include <cstddef>
#include <cstdint>

struct TInkPlane {
  const uint8_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
  int width = 0, height = 0;
  int step = 1;  // bytes from one pixel to the next

  // The telling byte of pixel x of a row is Row(y)[x * step].
  const uint8_t* Row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
};

inline bool IsInk(uint8_t v) { return v < 128; }
