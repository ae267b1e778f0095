// The column mapping exactly as the algorithm reads: every pixel of every
// walk, inside the picture or not, the Newton iteration per pixel and the
// blend in double precision per byte. Slow on purpose; WarpText must give the
// same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "deform/Lines.h"
#include "model/Dib.h"
#include "render/Compositor.h"

// Draws the text picture column by column between two contour lines, blending it into `result`. It
// does nothing for a picture that is not 24-bit with a positive size, or for a mask whose size
// differs from the text. Each of the N steps pairs samples of `top` and `bottom` in proportion and
// maps text column `c` onto the segment from the top sample T to the bottom sample B. Each pixel
// on that segment takes the text row given by its distance from T. Extra walks, shifted by one
// pixel or starting from the previous samples, fill the holes between neighbouring segments.
inline void ReferenceWarpText(const TDib& result, const TDib& text, const TDib& mask, double opacity,
                              const TLine& top, const TLine& bottom) {
  auto usable = [](const TDib& d) {
    return d.Bits && DibBitCount(d) == 24 && DibWidth(d) > 0 && DibHeight(d) > 0;
  };
  if (!usable(result) || !usable(text) || !usable(mask)) return;
  if (DibWidth(mask) != DibWidth(text) || DibHeight(mask) != DibHeight(text)) return;
  // Clamps opacity to 0..1; a NaN fails the test and becomes 0.
  opacity = opacity > 0 ? std::min(opacity, 1.0) : 0.0;
  const int64_t RW = DibWidth(result), RH = DibHeight(result);
  const int64_t TW = DibWidth(text), TH = DibHeight(text);
  const int64_t nT = top.SampleCount(), nB = bottom.SampleCount();
  const int64_t N = std::max(nT, nB);
  if (N == 0) return;
  for (int64_t i = 0; i < N; ++i) {
    // Proportional indices: with nT=10 and N=20, step 5 uses top sample 2.
    const int64_t iT = nT * i / N, iB = nB * i / N;
    const TPoint T = top.GetSample(int(iT)), B = bottom.GetSample(int(iB));
    const TPoint Tp = iT > 0 ? top.GetSample(int(iT - 1)) : T;
    const TPoint Bp = iB > 0 ? bottom.GetSample(int(iB - 1)) : B;
    // A single step is skipped because the column formula divides by N-1.
    if (N == 1) continue;
    bool far = false;
    for (TPoint p : {T, B, Tp, Bp})
      far = far || std::llabs(p.X) > kMaxEnvelopeCoordinate || std::llabs(p.Y) > kMaxEnvelopeCoordinate;
    if (far) continue;
    // Spreads the steps over the columns: with TW=100 and N=50, step 0 uses column 0 and step 49
    // uses column 99.
    const int64_t c = (TW - 1) * i / (N - 1);
    const int64_t ex = int64_t(T.X) - B.X, ey = int64_t(T.Y) - B.Y;
    const int64_t L = int64_t(std::nearbyint(std::sqrt(double(ex * ex + ey * ey))));

    double s = 0;
    auto blend = [&](int64_t x, int64_t y) {
      if (x < 0 || y < 0 || x > RW - 1 || y > RH - 1) return;
      const int64_t dx = T.X - x, dy = T.Y - y;
      const uint64_t q = uint64_t(dx * dx + dy * dy);
      uint64_t d = 0;
      // Integer distance from T, with the 64-bit root once the square no longer fits 32 bits.
      if (q != 0) d = q <= UINT32_MAX ? NewtonSqrt(uint32_t(q)) : NewtonSqrt64(q);
      int64_t memoryRow;
      if (L != 0) {
        // With TH=50 and L=98, s=0.5, so a pixel 10 away from T gives t=5 and memory row 44;
        // pixels beyond the last row are skipped.
        const double t = std::trunc(double(d) * s);
        if (t > double(TH - 1)) return;
        memoryRow = TH - 1 - int64_t(t);
      } else {
        // When T and B coincide, every pixel uses the middle row.
        memoryRow = (TH - 1) / 2;
      }
      const uint8_t* src = text.Bits + memoryRow * text.RowBytes + 3 * c;
      const uint8_t m = mask.Bits[memoryRow * mask.RowBytes + 3 * c];
      uint8_t* dst = DibLine(result, int(y)) + 3 * x;
      // Mask byte 0 gives full opacity and 255 gives none; with m=0 and opacity 1 the destination
      // becomes the text byte.
      const double a = (255 - m) * opacity / 255;
      for (int k = 0; k < 3; ++k) dst[k] = uint8_t(std::nearbyint(dst[k] * (1 - a) + src[k] * a));
    };
    auto walk = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
      if (L != 0) s = double(TH - 1) / double(L);
      // Bresenham steps along the longer axis, after swapping so that axis increases, and both
      // endpoints are drawn.
      if (std::llabs(x2 - x1) < std::llabs(y2 - y1)) {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        const int64_t step = x2 > x1 ? 1 : -1, D = y2 - y1, d = std::llabs(x2 - x1);
        int64_t error = 2 * d - D, x = x1;
        blend(x1, y1);
        for (int64_t y = y1 + 1; y <= y2; ++y) {
          if (error >= 0) {
            x += step;
            error += 2 * (d - D);
          } else {
            error += 2 * d;
          }
          blend(x, y);
        }
      } else {
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        const int64_t step = y2 > y1 ? 1 : -1, D = x2 - x1, d = std::llabs(y2 - y1);
        int64_t error = 2 * d - D, y = y1;
        blend(x1, y1);
        for (int64_t x = x1 + 1; x <= x2; ++x) {
          if (error >= 0) {
            y += step;
            error += 2 * (d - D);
          } else {
            error += 2 * d;
          }
          blend(x, y);
        }
      }
    };
    // Pixels reached by more than one walk are blended again each time.
    if (B.X > T.X) {
      walk(int64_t(T.X) + 1, T.Y, B.X, B.Y);
      walk(T.X, T.Y, int64_t(B.X) - 1, B.Y);
    } else {
      walk(int64_t(T.X) - 1, T.Y, B.X, B.Y);
      walk(T.X, T.Y, int64_t(B.X) + 1, B.Y);
    }
    walk(Tp.X, Tp.Y, B.X, B.Y);
    walk(T.X, T.Y, Bp.X, Bp.Y);
    walk(T.X, T.Y, B.X, B.Y);
  }
}
