// Small helpers for building and comparing pictures in tests.
#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "image/Rastiq.h"

// A picture of any depth filled with seeded random bytes (padding included)
// and, for indexed depths, a random colour table.
inline TDibOwner RandomDib(int w, int h, int bits, unsigned seed) {
  TDib d;
  newdib(d, w, h, bits, nullptr, 0);
  std::mt19937 rng(seed);
  for (uint32_t i = 0; i < d.Info->biSizeImage; ++i) d.Bits[i] = uint8_t(rng());
  for (int i = 0; i < DibTableSize(d); ++i)
    DibColors(d)[i] = TRgbQuad{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
  return TDibOwner(d);
}

inline TDibOwner RandomDib24(int w, int h, unsigned seed) { return RandomDib(w, h, 24, seed); }

inline TDibOwner SolidDib24(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  TDib d;
  newdib(d, w, h, 24, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = d.Bits + y * d.RowBytes + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return TDibOwner(d);
}

// Pixel bytes only: row padding is not part of the picture.
inline bool SamePixels(const TDib& a, const TDib& b) {
  if (DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b) || DibBitCount(a) != DibBitCount(b))
    return false;
  const size_t n = (size_t(DibWidth(a)) * size_t(DibBitCount(a)) + 7) / 8;
  for (int y = 0; y < DibHeight(a); ++y)
    if (std::memcmp(a.Bits + y * a.RowBytes, b.Bits + y * b.RowBytes, n) != 0) return false;
  return true;
}

inline uint8_t* PixelAt(const TDib& d, int x, int yFromTop) { return DibLine(d, yFromTop) + 3 * x; }

inline bool IsWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// Lowers the picture allocation limit for one scope, so a failing assertion
// can never leave it lowered for the tests that follow.
class TAllocationLimit {
 public:
  explicit TAllocationLimit(std::size_t bytes) { OverrideDibAllocationLimit(bytes); }
  ~TAllocationLimit() { OverrideDibAllocationLimit(0); }
  TAllocationLimit(const TAllocationLimit&) = delete;
  TAllocationLimit& operator=(const TAllocationLimit&) = delete;
};
