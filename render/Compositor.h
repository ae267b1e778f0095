// Bends the text layer into the envelope between the top and bottom contour
// lines and blends it into the result picture through its coverage.
#pragma once

#include <cstdint>
#include <vector>

#include "deform/Lines.h"
#include "model/Dib.h"
#include "model/Settings.h"
#include "render/Pictures.h"

// Integer square root by Newton's iteration: start at q, stop when the new
// value is 0 or 1 below the previous one (difference taken as unsigned, so a
// step upwards never stops it). Exact for squares, at times one more than the
// floor (8 -> 3, 48 -> 7). The sum inside the step is formed without wrapping,
// so q = 2^32 - 1 gives 65535 rather than 0.
uint32_t NewtonSqrt(uint32_t q);
// The same iteration on 64-bit integers, for distances from contour points far
// outside the picture.
uint64_t NewtonSqrt64(uint64_t q);
// Same results as NewtonSqrt64, from the floor square root: the iteration only
// ever ends one above the floor r when q = (r + 1)^2 - 1, so only those q run
// the iteration itself.
uint64_t FastNewtonSqrt(uint64_t q);

// NewtonSqrt64 of dx^2 + dy^2 for dy, dy + 1, ..., dy + count - 1, as the
// compositor finds it walking down a column of pixels: the floor square
// root follows the sum from row to row, and the iteration itself is asked
// only where it may end one above the floor.
std::vector<uint64_t> ColumnDistances(int64_t dx, int64_t dy, int64_t count);

// A column whose samples lie farther than this from the origin is not drawn:
// its walk arithmetic would leave the range the mapping is defined on.
inline constexpr int32_t kMaxEnvelopeCoordinate = int32_t(1) << 29;

// The column mapping alone: warps text (TW x TH, 24-bit) between the samples
// of top and bottom into result (24-bit), blending through mask's blue byte
// (0 covered, 255 empty) times opacity, which is clamped into 0 .. 1 (NaN
// draws nothing). Does nothing when a picture is missing, not 24-bit, or mask
// and text differ in size.
void WarpText(const TDib& result, const TDib& text, const TDib& mask, double opacity, const TLine& top,
              const TLine& bottom);

// Background, the frame under or over the text, and the column mapping of
// the text layer between the top and the bottom contour line.
void RenderDib(const TSettings& settings, TPictures& pictures, const TLine& top, const TLine& bottom);
