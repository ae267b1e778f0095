// A borrowed picture of one byte a pixel in which a byte below 128 is ink:
// the aliased text masks, drawn black (0) on white (255).
#pragma once

#include <cstddef>
#include <cstdint>

struct TInkPlane {
  const uint8_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // bytes from one row to the next
  int width = 0, height = 0;

  const uint8_t* Row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
};

inline bool IsInk(uint8_t v) { return v < 128; }
