// The contour effect: shifts rows and columns of a 24-bit picture in place by
// sine or random offsets. Every call restarts its generator with the same
// seed, so all pictures of one pass get the same deformation.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Dib.h"
#include "model/Settings.h"

inline constexpr uint32_t kDisorbSeed = 1024;

// 32-bit linear congruential generator of the random wobble.
struct TDisorbRandom {
  uint32_t state = kDisorbSeed;
  // Next value in 0 .. n - 1: the upper half of the 64-bit product state * n.
  uint32_t Next(uint32_t n) {
    state = state * 134775813u + 1u;  // wraps modulo 2^32 by design
    return uint32_t((uint64_t(state) * n) >> 32);
  }
};

// Largest offset in pixels: trunc((height + width) / 20 * strength / 100),
// never negative.
int DisorbAmplitude(int width, int height, int strength);

// Offsets of `length` positions (rows or columns) for the given mode, the
// count setting as entered and the amplitude. Random mode draws from `random`
// and leaves it advanced, so the column pass can continue the sequence of
// the row pass. A single position gets offset 0 in sine mode (the phase would
// divide by zero). Empty for mode none or length < 1.
std::vector<int> DisorbOffsets(TContourMode mode, int length, int count, int amplitude,
                               TDisorbRandom& random);

// The two passes, exposed for testing: offsets[y] moves row y (from the top)
// to the right, offsets[x] moves column x down; uncovered pixels turn white
// (each of their bytes becomes `fill`). The vectors must hold height and
// width entries respectively.
void DisorbShiftRows(const TDib& bitmap, const std::vector<int>& offsets, uint8_t fill = 255);
void DisorbShiftColumns(const TDib& bitmap, const std::vector<int>& offsets, uint8_t fill = 255);

// The whole effect on a 24-bit picture; other depths and empty records are
// left alone.
void Disorb(const TDib& bitmap, const TContourSettings& contour);

// The offsets of the effect on pictures of one size, worked out once for
// several: empty for mode none.
struct TDisorbPlan {
  std::vector<int> rows, columns;
};
TDisorbPlan DisorbPlan(int width, int height, const TContourSettings& contour);
// The effect by a plan made for the picture's size; other sizes and depths
// are left alone. Uncovered bytes become `fill`: a picture combined bytewise
// from pictures deformed alike deforms as one, its uncovered bytes being the
// combination of white ones.
void Disorb(const TDib& bitmap, const TDisorbPlan& plan, uint8_t fill = 255);
