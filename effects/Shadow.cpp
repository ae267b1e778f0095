#include "effects/Shadow.h"

#include <cstring>

#include "image/Rastiq.h"

namespace {

bool Is24Bit(const TDib& bitmap) {
  return bitmap.Bits && bitmap.Info && DibBitCount(bitmap) == 24 && DibWidth(bitmap) > 0 &&
         DibHeight(bitmap) > 0;
}

// One output row: every byte from `first` to `last` (inclusive) is the mean
// of the same channel in four pixels of the two source rows.
void AverageRow(uint8_t* __restrict out, const uint8_t* __restrict below, const uint8_t* __restrict above,
                int first, int last, int left, int right) {
  for (int b = first; b <= last; ++b) {
    const unsigned sum = unsigned(below[b - left]) + below[b + right] + above[b - left] + above[b + right];
    out[b] = uint8_t(sum >> 2);
  }
}

}  // namespace

bool SoftenShadowPixels(const TDib& bitmap, int softness) {
  if (!Is24Bit(bitmap) || softness <= 0) return true;
  const int w = DibWidth(bitmap);
  const int h = DibHeight(bitmap);
  const int r2 = softness / 2;
  const int r1 = softness - r2;
  // No pixel has its whole square inside the picture: nothing to read a copy for.
  if (softness > w - 1 || softness > h - 1) return true;

  const TDibOwner copy(MakeDIBCopy(bitmap));
  if (!copy) return false;
  const TDib& q = *copy;
  const int first = 3 * r1;
  const int last = 3 * (w - 1 - r2) + 2;
  for (int y = r2; y <= h - 1 - r1; ++y)
    AverageRow(DibLine(bitmap, y), DibLine(q, y + r1), DibLine(q, y - r2), first, last, 3 * r1, 3 * r2);
  return true;
}

void SlantShadow(const TDib& bitmap, int direction) {
  if (!Is24Bit(bitmap) || (direction != kShadowLeft && direction != kShadowRight)) return;
  const int w = DibWidth(bitmap);
  const int h = DibHeight(bitmap);
  const size_t rowBytes = size_t(w) * 3;
  for (int y = 0; y < h - 1; ++y) {  // the bottom row is the foot and stays
    uint8_t* row = DibLine(bitmap, y);
    const int shift = h - 1 - y;
    if (shift >= w) {
      std::memset(row, 255, rowBytes);
      continue;
    }
    const size_t moved = size_t(shift) * 3;
    if (direction == kShadowLeft) {
      std::memmove(row, row + moved, rowBytes - moved);
      std::memset(row + rowBytes - moved, 255, moved);
    } else {
      std::memmove(row + moved, row, rowBytes - moved);
      std::memset(row, 255, moved);
    }
  }
}

void SoftenShadow(const TDib& bitmap, const TShadowSettings& shadow) {
  if (!SoftenShadowPixels(bitmap, shadow.softness)) return;
  SlantShadow(bitmap, shadow.direction);
}
