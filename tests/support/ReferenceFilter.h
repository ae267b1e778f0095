// The result filter exactly as the algorithm reads: a working copy with a
// two-pixel replicated border, then the full 5 x 5 sum per byte. Slow on
// purpose; the fast filter must give the same bytes.
#pragma once

#include <algorithm>
#include <cstring>

#include "image/DibFilter.h"
#include "image/Rastiq.h"

inline void ReferenceDibFilter(const TDib& pic, const TDibFilter& f) {
  if (DibColorCount(pic) <= 256) return;
  const int w = DibWidth(pic), h = DibHeight(pic);
  TDib work;
  newdib(work, w + 4, h + 4, DibBitCount(pic), nullptr, 0);
  if (!work.Bits) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(work.Bits + (y + 2) * work.RowBytes + 6, pic.Bits + y * pic.RowBytes, size_t(pic.RowBytes));
  // The two lowest and two highest rows repeat the picture's bottom and top lines.
  for (int y : {0, 1})
    std::memcpy(work.Bits + y * work.RowBytes, work.Bits + 2 * work.RowBytes, size_t(work.RowBytes));
  for (int y : {h + 2, h + 3})
    std::memcpy(work.Bits + y * work.RowBytes, work.Bits + (h + 1) * work.RowBytes, size_t(work.RowBytes));
  for (int y = 0; y < h + 4; ++y) {
    uint8_t* row = work.Bits + y * work.RowBytes;
    for (int b = 0; b < 3; ++b) {
      row[0 + b] = row[6 + b];
      row[3 + b] = row[6 + b];
      row[3 * (w + 2) + b] = row[3 * (w + 1) + b];
      row[3 * (w + 3) + b] = row[3 * (w + 1) + b];
    }
  }
  for (int line = 0; line < h; ++line) {  // top line first
    const int y = h - 1 - line;           // its memory row
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < 3; ++b) {
        int sum = 0;
        for (int k = 0; k < 5; ++k)
          for (int c = 0; c < 5; ++c) {
            const int wy = (y + 2) - (k - 2);  // k - 2 lines below the centre
            const int wx = (x + 2) + (c - 2);
            sum += f.Matrix[size_t(k)][size_t(c)] * work.Bits[wy * work.RowBytes + 3 * wx + b];
          }
        pic.Bits[y * pic.RowBytes + 3 * x + b] = uint8_t(std::clamp(sum / f.Divisor + f.Bias, 0, 255));
      }
  }
  deldib(work);
}
