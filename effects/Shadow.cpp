#include "effects/Shadow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/Parallel.h"
#include "image/Rastiq.h"
#include "image/Rows.h"

namespace {

// out[i] = (a[i] + b[i] + c[i] + d[i]) div 4 for n bytes. Eight bytes at a
// time in 16-bit lanes: a lane sums at most 4 x 255, so nothing carries over.
void AverageFour(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                 size_t n) {
  constexpr uint64_t kLow = 0x00ff00ff00ff00ffull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t va, vb, vc, vd;
    std::memcpy(&va, a + i, 8);
    std::memcpy(&vb, b + i, 8);
    std::memcpy(&vc, c + i, 8);
    std::memcpy(&vd, d + i, 8);
    const uint64_t even = (va & kLow) + (vb & kLow) + (vc & kLow) + (vd & kLow);
    const uint64_t odd = ((va >> 8) & kLow) + ((vb >> 8) & kLow) + ((vc >> 8) & kLow) + ((vd >> 8) & kLow);
    const uint64_t mean = ((even >> 2) & kLow) | (((odd >> 2) & kLow) << 8);
    std::memcpy(out + i, &mean, 8);
  }
  for (; i < n; ++i) out[i] = uint8_t((unsigned(a[i]) + b[i] + c[i] + d[i]) >> 2);
}

// A byte of 0 .. 127 is ink: its top bit clear.
inline uint8_t InkBit(uint8_t v) { return uint8_t((v >> 7) ^ 1); }

// out[i] = 4 for ink, 0 for paper, n bytes. The pointers never overlap, which
// lets the compiler take many bytes a step.
void OwnCounts(uint8_t* __restrict out, const uint8_t* __restrict in, int n) {
  for (int i = 0; i < n; ++i) out[i] = uint8_t(4 * InkBit(in[i]));
}

// out[i]: the ink among below[i], below[i + span], above[i], above[i + span].
void CornerCounts(uint8_t* __restrict out, const uint8_t* __restrict below, const uint8_t* __restrict above,
                  int span, int n) {
  for (int i = 0; i < n; ++i)
    out[i] = uint8_t(InkBit(below[i]) + InkBit(below[i + span]) + InkBit(above[i]) + InkBit(above[i + span]));
}

}  // namespace

bool SoftenShadowPixels(const TDib& bitmap, int softness) {
  if (!DibIs24Bit(bitmap) || softness <= 0) return true;
  const int w = DibWidth(bitmap);
  const int h = DibHeight(bitmap);
  const int r2 = softness / 2;
  const int r1 = softness - r2;
  // No pixel has its whole square inside the picture: nothing to soften.
  if (softness > w - 1 || softness > h - 1) return true;

  // Row y reads the unchanged rows y + r1 (not yet written) and y - r2 (written
  // r2 rows ago): keeping the last r2 + 1 rows as they were is enough.
  // Stretches of rows are softened side by side; a stretch reads across its
  // edges rows its neighbours change, so those are kept as they were before
  // any stretch starts.
  const int firstRow = r2, lastRow = h - 1 - r1;  // the rows that change
  const int parts = int(std::clamp<int64_t>((lastRow - firstRow + 1) / 64, 1, ParallelParts()));
  std::vector<int> starts(size_t(parts) + 1);
  for (int i = 0; i <= parts; ++i)
    starts[size_t(i)] = firstRow + int(int64_t(lastRow - firstRow + 1) * i / parts);
  const int kept = r2 + 1;
  const size_t rowBytes = size_t(w) * 3;
  std::vector<TDibOwner> rings, edges;  // per stretch; per inner edge, rows edge - r2 .. edge + r1 - 1
  for (int i = 0; i < parts; ++i) {
    TDib ring;
    newdib(ring, w, kept, 24, nullptr, 0);
    rings.emplace_back(ring);
    if (!ring.Bits) return false;
    if (i == 0) continue;
    TDib edge;
    newdib(edge, w, softness, 24, nullptr, 0);
    edges.emplace_back(edge);
    if (!edge.Bits) return false;
    for (int k = 0; k < softness; ++k)
      std::memcpy(edge.Bits + std::ptrdiff_t(k) * edge.RowBytes, DibLine(bitmap, starts[size_t(i)] - r2 + k),
                  rowBytes);
  }

  const size_t span = size_t(softness) * 3;  // from the left samples to the right ones
  const size_t count = rowBytes - span;      // bytes of the pixels r1 .. w - 1 - r2
  ParallelFor(parts, [&](int i) {
    const int a = starts[size_t(i)], b = starts[size_t(i) + 1];
    const TDib& ring = *rings[size_t(i)];
    auto original = [&](int y) { return ring.Bits + std::ptrdiff_t(y % kept) * ring.RowBytes; };
    // Row y as it was, from the kept rows at the edges a and b.
    auto atEdge = [&](int edge, int y) {
      const TDib& e = *edges[size_t((edge == a ? i : i + 1) - 1)];
      return e.Bits + std::ptrdiff_t(y - (edge - r2)) * e.RowBytes;
    };
    for (int y = a; y < b; ++y) {
      uint8_t* row = DibLine(bitmap, y);
      std::memcpy(original(y), row, rowBytes);
      const uint8_t* below = y + r1 >= b && i + 1 < parts ? atEdge(b, y + r1) : DibLine(bitmap, y + r1);
      const uint8_t* above = y - r2 >= a                   ? original(y - r2)
                             : i > 0 && y - r2 >= firstRow ? atEdge(a, y - r2)
                                                           : DibLine(bitmap, y - r2);
      AverageFour(row + 3 * r1, below, below + span, above, above + span, count);
    }
  });
  return true;
}

void SlantShadow(const TDib& bitmap, TShadowDirection direction) {
  if (!DibIs24Bit(bitmap) || (direction != TShadowDirection::Left && direction != TShadowDirection::Right))
    return;
  const int w = DibWidth(bitmap);
  const int h = DibHeight(bitmap);
  // The bottom row is the foot and stays; a row y above it moves h - 1 - y.
  const int sign = direction == TShadowDirection::Left ? -1 : 1;
  for (int y = 0; y < h - 1; ++y) ShiftRowWhite(DibLine(bitmap, y), w, sign * (h - 1 - y));
}

void SoftenShadow(const TDib& bitmap, const TShadowSettings& shadow) {
  if (!SoftenShadowPixels(bitmap, shadow.softness)) return;
  SlantShadow(bitmap, shadow.direction);
}

std::unique_ptr<uint8_t[]> ShadowInkCounts(const TInkPlane& ink, const TShadowSettings& shadow) {
  const int w = ink.width, h = ink.height;
  // Not cleared: every row is written whole below.
  std::unique_ptr<uint8_t[]> counts(new (std::nothrow)
                                        uint8_t[size_t(std::max(w, 1)) * size_t(std::max(h, 1))]);
  if (!counts || w <= 0 || h <= 0) return counts;
  const int softness = shadow.softness;
  const bool soften = softness > 0 && softness <= w - 1 && softness <= h - 1;
  const int r2 = softness / 2, r1 = softness - r2;
  const int sign = shadow.direction == TShadowDirection::Left    ? -1
                   : shadow.direction == TShadowDirection::Right ? 1
                                                                 : 0;
  ParallelRanges(h, 64, [&](int64_t first, int64_t last) {
    for (int y = int(first); y < int(last); ++y) {
      uint8_t* out = counts.get() + size_t(y) * size_t(w);
      const uint8_t* in = ink.Row(y);
      if (!soften || y < r2 || y > h - 1 - r1) {
        OwnCounts(out, in, w);
      } else {
        // The corners (x - r1, y + r1), (x + r2, y + r1), (x - r1, y - r2)
        // and (x + r2, y - r2); the columns whose square leaves the picture
        // keep their own ink.
        const uint8_t* below = ink.Row(y + r1);
        const uint8_t* above = ink.Row(y - r2);
        OwnCounts(out, in, r1);
        CornerCounts(out + r1, below, above, softness, w - softness);
        OwnCounts(out + w - r2, in + w - r2, r2);
      }
      // The foot (bottom row) stays; row y leans over by h - 1 - y.
      if (sign != 0 && y < h - 1) ShiftRowFill(out, w, sign * (h - 1 - y), 0, 1);
    }
  });
  return counts;
}
