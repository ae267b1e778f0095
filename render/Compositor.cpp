#include "render/Compositor.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/Frame.h"
#include "image/Parallel.h"
#include "surface/Background.h"

uint64_t NewtonSqrt64(uint64_t q) {
  if (q == 0) return 0;
  uint64_t g = q, p = 0;
  for (;;) {
    // floor((q / g + g) / 2) without forming the sum, which would overflow
    // for the largest q.
    const uint64_t a = q / g;
    const uint64_t n = (a >> 1) + (g >> 1) + (a & g & 1);
    // Unsigned difference: a step upwards (n > p) wraps to a huge value and
    // keeps iterating, so the r, r + 1 oscillation ends on its way down.
    if (p - n <= 1) return n;
    p = n;
    g = n;
  }
}

uint32_t NewtonSqrt(uint32_t q) { return uint32_t(NewtonSqrt64(q)); }

namespace {

// Why only q = (r + 1)^2 - 1 can end above the floor r: from any g >= r + 3
// one step falls by more than 1, so no stop there; from r + 2 the next value
// is r + 1 only when q div (r + 2) = r, i.e. q >= r^2 + 2r; r + 1 itself
// always steps to r. Whether a given q of that form passes through r + 2
// depends on its whole path, so those (one q in 2r) run the iteration.
inline double Sqrt(double v) {
#if defined(__SSE2__)
  // The instruction itself: std::sqrt may become a library call for errno.
  const __m128d x = _mm_set_sd(v);
  return _mm_cvtsd_f64(_mm_sqrt_sd(x, x));
#else
  return std::sqrt(v);
#endif
}

inline uint64_t Distance(uint64_t q) {
  // Below 2^52 q is exact as a double, and a correctly rounded square root
  // of m^2 - 1 stays below m, so the conversion gives the floor.
  if (q < (uint64_t(1) << 52)) {
    const uint64_t r = uint64_t(Sqrt(double(int64_t(q))));
    if (q - r * r != 2 * r) return r;
  }
  return NewtonSqrt64(q);
}

// Round half to even for 0 <= v < 2^51 under the default rounding mode: the
// addition lands where the spacing of doubles is 1, so it rounds exactly as
// std::nearbyint does, without a library call.
inline uint8_t RoundByte(double v) { return uint8_t((v + 0x1p52) - 0x1p52); }

struct TWarp {
  uint8_t* result;
  int64_t resultRowBytes, rw, rh;
  const uint8_t* text;
  int64_t textRowBytes;
  const uint8_t* mask;
  int64_t maskRowBytes;
  int64_t tw, th;
  int64_t yLo, yHi;  // the band of picture rows being drawn
  double coverage[256];
  // Coverage exactly 1 or 0 blends to the text byte or leaves the picture's
  // byte as it was (r * 0 + t * 1 and r * 1 + t * 0 are exact), so those
  // pixels need no arithmetic: select is 0xff or 0 for them.
  uint8_t select[256];
  bool partial[256];
};

struct TColumn {
  int64_t tx, ty;   // the top sample: every distance is measured from it
  int64_t sourceX;  // byte offset of text column c
  double scale;     // (TH - 1) / L
  double rowLimit;  // TH: a scaled distance at or beyond it leaves the layer
};

// Blends source memory row memoryRow of the column into pixel (x, y), times
// times over.
[[gnu::always_inline]] inline void BlendRow(const TWarp& w, const TColumn& col, int64_t x, int64_t y,
                                            int64_t memoryRow, int times) {
  const uint8_t m = w.mask[memoryRow * w.maskRowBytes + col.sourceX];
  const uint8_t* src = w.text + memoryRow * w.textRowBytes + col.sourceX;
  uint8_t* dst = w.result + (w.rh - 1 - y) * w.resultRowBytes + 3 * x;
  if (!w.partial[m]) {
    // Without a branch, so a mask that flips between covered and empty from
    // pixel to pixel costs no mispredictions.
    // The source bytes are read first: dst and src are both byte pointers, so
    // the compiler could not otherwise keep them in registers.
    const uint8_t s = w.select[m], keep = uint8_t(~s);
    const uint8_t b = src[0], g = src[1], r = src[2];
    dst[0] = uint8_t((dst[0] & keep) | (b & s));
    dst[1] = uint8_t((dst[1] & keep) | (g & s));
    dst[2] = uint8_t((dst[2] & keep) | (r & s));
    return;
  }
  const double a = w.coverage[m];
  const double keep = 1 - a;
  for (int n = 0; n < times; ++n)
    for (int k = 0; k < 3; ++k) dst[k] = RoundByte(dst[k] * keep + src[k] * a);
}

// All walks of a column measure from the same T with the same scale, so
// within a column a pixel always meets the same source pixel: reached n
// times, it is blended n times with it, and the order does not matter.
template <bool kFlat>
[[gnu::always_inline]] inline void Blend(const TWarp& w, const TColumn& col, int64_t x, int64_t y,
                                         int times) {
  int64_t memoryRow;
  if (kFlat) {
    memoryRow = (w.th - 1) / 2;  // L = 0: the middle memory row
  } else {
    const int64_t dx = x - col.tx, dy = y - col.ty;
    const double v = double(Distance(uint64_t(dx * dx) + uint64_t(dy * dy))) * col.scale;
    if (v >= col.rowLimit) return;  // trunc(v) > TH - 1
    memoryRow = w.th - 1 - int64_t(v);
  }
  BlendRow(w, col, x, y, memoryRow, times);
}

// Whether the iteration on q = (r + 1)^2 - 1 ends one above the floor r. It
// depends on r alone; the answers for distances within a picture are kept.
bool EndsAboveFloor(uint64_t r) {
  constexpr uint64_t kKept = uint64_t(1) << 16;
  static std::atomic<uint8_t> known[kKept];  // 0 not yet asked, 1 no, 2 yes
  if (r >= kKept) return NewtonSqrt64(r * r + 2 * r) == r + 1;
  const uint8_t k = known[r].load(std::memory_order_relaxed);
  if (k != 0) return k == 2;
  const bool above = NewtonSqrt64(r * r + 2 * r) == r + 1;
  known[r].store(above ? 2 : 1, std::memory_order_relaxed);
  return above;
}

// The distance from the top sample to the pixels of one pixel column, row
// after row: q changes by 2 dy + 1 a row, the floor square root r follows it
// by whole steps, and where q = (r + 1)^2 - 1 the iteration's own result is
// taken, which may be r + 1.
class TColumnDistance {
 public:
  void Start(int64_t dx, int64_t dy) {
    dy_ = dy;
    q_ = dx * dx + dy * dy;
    r_ = int64_t(Sqrt(double(q_)));
    while (r_ * r_ > q_) --r_;
    while ((r_ + 1) * (r_ + 1) <= q_) ++r_;
    r2_ = r_ * r_;
  }

  int64_t Value() const {
    if (q_ - r2_ != 2 * r_) return r_;
    return EndsAboveFloor(uint64_t(r_)) ? r_ + 1 : r_;
  }

  void Next() {
    q_ += 2 * dy_ + 1;
    ++dy_;
    while (q_ >= r2_ + 2 * r_ + 1) r2_ += 2 * r_ + 1, ++r_;
    while (q_ < r2_) r2_ -= 2 * r_ - 1, --r_;
  }

 private:
  int64_t q_ = 0, r_ = 0, r2_ = 0, dy_ = 0;
};

inline int64_t CeilDiv(int64_t num, int64_t den) { return num / den + (num % den > 0); }

// A segment walk with its end points in the order the walk runs them: Y
// major from the smaller y, X major from the smaller x.
struct TSegment {
  int64_t x1, y1, x2, y2;
  bool yMajor;
  bool operator==(const TSegment& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

TSegment Ordered(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const bool yMajor = std::llabs(x2 - x1) < std::llabs(y2 - y1);
  if (yMajor ? y1 > y2 : x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  return {x1, y1, x2, y2, yMajor};
}

// A Bresenham walk in progress along its major axis u: the next step visits
// (u, v); it ends after uEnd.
struct TWalk {
  int64_t u, uEnd, v, error, up, flat, step;
  int times;
  void Advance() {
    ++u;
    if (error >= 0) {
      v += step;
      error += up;
    } else {
      error += flat;
    }
  }
};

// Clips a walk to the steps that land inside [0, RW - 1] x [yLo, yHi] and
// enters it at the state the whole walk has there: after k of its D steps
// the minor axis has moved m(k) = floor((2dk + D) / 2D) times. False when no
// step lands inside.
bool StartWalk(const TWarp& w, const TSegment& s, int times, TWalk& k) {
  const int64_t u1 = s.yMajor ? s.y1 : s.x1, v1 = s.yMajor ? s.x1 : s.y1;
  const int64_t u2 = s.yMajor ? s.y2 : s.x2, v2 = s.yMajor ? s.x2 : s.y2;
  const int64_t D = u2 - u1, d = std::llabs(v2 - v1), step = v2 > v1 ? 1 : -1;
  const int64_t uLo = s.yMajor ? w.yLo : 0, uHi = s.yMajor ? w.yHi : w.rw - 1;
  const int64_t vLo = s.yMajor ? 0 : w.yLo, vHi = s.yMajor ? w.rw - 1 : w.yHi;
  int64_t kLo = std::max(int64_t(0), uLo - u1);
  int64_t kHi = std::min(D, uHi - u1);
  // The steps whose move count m(k) keeps v inside [vLo, vHi].
  const int64_t a = step > 0 ? vLo - v1 : v1 - vHi;
  const int64_t b = step > 0 ? vHi - v1 : v1 - vLo;
  if (b < 0 || a > d) return false;
  if (d > 0) {
    if (a > 0) kLo = std::max(kLo, CeilDiv(2 * D * a - D, 2 * d));
    if (b < d) kHi = std::min(kHi, CeilDiv(2 * D * b + D, 2 * d) - 1);
  }
  if (kLo > kHi) return false;
  const int64_t moves = D > 0 ? (2 * d * kLo + D) / (2 * D) : 0;
  k.u = u1 + kLo;
  k.uEnd = u1 + kHi;
  k.v = v1 + step * moves;
  k.error = 2 * d - D + 2 * d * kLo - 2 * D * moves;
  k.up = 2 * (d - D);
  k.flat = 2 * d;
  k.step = step;
  k.times = times;
  return true;
}

template <bool kYMajor, bool kFlat>
void RunWalk(const TWarp& w, const TColumn& col, TWalk k) {
  for (; k.u <= k.uEnd; k.Advance()) {
    if (kYMajor)
      Blend<kFlat>(w, col, k.v, k.u, k.times);
    else
      Blend<kFlat>(w, col, k.u, k.v, k.times);
  }
}

// Adds a walk's current pixel to a line's distinct pixels, summing the counts
// of walks that meet there.
inline void AddVisit(int64_t* vs, int* times, int& m, const TWalk& k) {
  int j = 0;
  while (j < m && vs[j] != k.v) ++j;
  if (j == m) {
    vs[m] = k.v;
    times[m++] = k.times;
  } else {
    times[j] += k.times;
  }
}

inline bool Done(const TWalk& k) { return k.u > k.uEnd; }

// Walks along the same major axis, run side by side: on each line across
// that axis the pixels several walks share are blended once per line with
// their summed count, which about halves the work of a column.
template <bool kYMajor, bool kFlat>
void RunTogether(const TWarp& w, const TColumn& col, TWalk* walks, int n) {
  int64_t uFirst = walks[0].u, uLast = walks[0].uEnd;
  for (int i = 1; i < n; ++i) uFirst = std::min(uFirst, walks[i].u), uLast = std::max(uLast, walks[i].uEnd);
  for (int64_t u = uFirst; u <= uLast; ++u) {
    int64_t vs[5];
    int times[5];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      TWalk& k = walks[i];
      if (k.u != u) continue;  // not started yet, or done
      AddVisit(vs, times, m, k);
      if (u < k.uEnd)
        k.Advance();
      else
        k.u = uFirst - 1;  // done: never equal to a later u
    }
    for (int j = 0; j < m; ++j) {
      if (kYMajor)
        Blend<kFlat>(w, col, vs[j], u, times[j]);
      else
        Blend<kFlat>(w, col, u, vs[j], times[j]);
    }
  }
}

// Y-major walks side by side up to row limit, one row at a time; the walks
// keep their state for the rows after it.
void RunRows(const TWarp& w, const TColumn& col, TWalk* walks, int n, int64_t limit) {
  int64_t uFirst = INT64_MAX, uLast = INT64_MIN;
  for (int i = 0; i < n; ++i)
    if (!Done(walks[i])) uFirst = std::min(uFirst, walks[i].u), uLast = std::max(uLast, walks[i].uEnd);
  uLast = std::min(uLast, limit);
  for (int64_t u = uFirst; u <= uLast; ++u) {
    int64_t vs[5];
    int times[5];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      TWalk& k = walks[i];
      if (k.u != u || Done(k)) continue;
      AddVisit(vs, times, m, k);
      k.Advance();
    }
    for (int j = 0; j < m; ++j) Blend<false>(w, col, vs[j], u, times[j]);
  }
}

// Rows from the walk's current one to the last it visits at its current v:
// v moves after the first row whose error is >= 0.
int64_t RunEnd(const TWalk& k) {
  if (k.error >= 0) return k.u;
  if (k.flat == 0) return k.uEnd;  // d = 0: v never moves
  return std::min(k.uEnd, k.u + (-k.error + k.flat - 1) / k.flat);
}

// The exact distances from a top sample to the pixels a few pixel columns
// beside it, by |dx| and |dy|: upright columns read them rather than take a
// square root per pixel.
class TDistanceTable {
 public:
  static constexpr int64_t kColumns = 4;

  explicit TDistanceTable(int64_t rows) : rows_(rows), d_(size_t(kColumns * rows)) {
    for (int64_t adx = 0; adx < kColumns; ++adx) {
      TColumnDistance distance;
      distance.Start(adx, 0);
      for (int64_t ady = 0; ady < rows_; ++ady, distance.Next())
        d_[size_t(adx * rows_ + ady)] = uint32_t(distance.Value());
    }
  }

  int64_t Rows() const { return rows_; }

  // The distances |dx| beside the sample for |dy| = 0, 1, ..., or nullptr
  // when they are not kept for |dy| up to dyMax.
  const uint32_t* Column(int64_t adx, int64_t dyMax) const {
    return adx < kColumns && dyMax < rows_ ? d_.data() + adx * rows_ : nullptr;
  }

 private:
  int64_t rows_;
  std::vector<uint32_t> d_;
};

// Partly covered pixels are blended byte by byte as RoundByte(d x (1 - a) +
// s x a). Lettering brings few pairs of coverage and source byte (a shadow's
// few levels of one colour), so the 256 results for each pair met are kept in
// a small cache and looked up. Should pairs change too often for the cache to
// pay, a part goes back to the arithmetic.
class TBlendCache {
 public:
  // The results for every d, or nullptr when the arithmetic is cheaper.
  const uint8_t* Table(const TWarp& w, uint8_t m, uint8_t s) {
    if (off_) return nullptr;
    if (slots_.empty()) slots_.resize(kSlots);
    TSlot& slot = slots_[(s + 97u * m) % kSlots];
    const uint32_t key = (uint32_t(m) << 8 | s) + 1;  // 0 is an empty slot
    ++lookups_;
    if (slot.key != key) {
      // A table costs about as much as a few dozen blends.
      if (++misses_ > 64 && misses_ * 32 > lookups_) return off_ = true, nullptr;
      const double a = w.coverage[m], keep = 1 - a;
      for (int d = 0; d < 256; ++d) slot.bytes[d] = RoundByte(d * keep + s * a);
      slot.key = key;
    }
    return slot.bytes;
  }

 private:
  static constexpr size_t kSlots = 256;
  struct TSlot {
    uint32_t key = 0;
    uint8_t bytes[256];
  };
  std::vector<TSlot> slots_;
  int64_t lookups_ = 0, misses_ = 0;
  bool off_ = false;
};

// What one part looks distances up in: the shared table, and the source rows
// of the distances at one scale. Columns of the same length (all of them in
// a rectangle) share a scale; the rows are made once the same scale comes
// twice in a row.
class TSourceRows {
 public:
  explicit TSourceRows(const TDistanceTable& table) : table(table) {}

  TBlendCache blends;

  // Memory rows of distances 0 .. count - 1 at the column's scale (-1 beyond
  // the layer), or nullptr when they are not kept.
  const int64_t* For(const TWarp& w, const TColumn& col, int64_t& count) {
    if (col.scale != scale_) {
      if (col.scale != candidate_) {
        candidate_ = col.scale;
        return nullptr;
      }
      scale_ = col.scale;
      rows_.resize(size_t(table.Rows() + TDistanceTable::kColumns));
      for (size_t d = 0; d < rows_.size(); ++d) {
        const double v = double(d) * col.scale;
        rows_[d] = v < col.rowLimit ? w.th - 1 - int64_t(v) : -1;
      }
    }
    count = int64_t(rows_.size());
    return rows_.data();
  }

  const TDistanceTable& table;

 private:
  double scale_ = -1, candidate_ = -1;
  std::vector<int64_t> rows_;
};

// Blends the pixels vs[0 .. m - 1] of rows u .. last, each its times over.
// Pixels of a row at the same distance share one source pixel: its mask
// and bytes are read once, an empty one changes nothing, and a fully
// covered one is written once into each pixel, whatever its count.
void BlendRows(const TWarp& w, const TColumn& col, TSourceRows& sources, const int64_t* vs, const int* times,
               int m, int64_t u, int64_t last) {
  const TDistanceTable& table = sources.table;
  int64_t known = 0;
  const int64_t* rowOf = sources.For(w, col, known);
  const uint32_t* kept[5];
  TColumnDistance distance[5];
  const int64_t dyMax = std::max(std::llabs(u - col.ty), std::llabs(last - col.ty));
  for (int j = 0; j < m; ++j) {
    kept[j] = table.Column(std::llabs(vs[j] - col.tx), dyMax);
    if (!kept[j]) distance[j].Start(vs[j] - col.tx, u - col.ty);
  }
  // Columns pass over the rows of a band one after another, and each row is
  // a stream of its own, more than the processor's read-ahead follows: the
  // first column of every cache line asks for the lines a few ahead.
  constexpr int kAhead = 192;
  const bool ahead = col.sourceX % 64 < 3 &&
                     col.sourceX + kAhead < std::min(w.textRowBytes, w.maskRowBytes) && m > 0 &&
                     3 * vs[0] + kAhead < w.resultRowBytes;
  uint8_t* row = w.result + (w.rh - 1 - u) * w.resultRowBytes;
  for (int64_t y = u; y <= last; ++y, row -= w.resultRowBytes) {
    const int64_t ady = std::llabs(y - col.ty);
    int64_t d[5];
    bool same = true;
    for (int j = 0; j < m; ++j) {
      if (kept[j]) {
        d[j] = kept[j][ady];
      } else {
        d[j] = distance[j].Value();
        distance[j].Next();
      }
      same = same && d[j] == d[0];
    }
    if (!same) {
      for (int j = 0; j < m; ++j) {
        const double v = double(d[j]) * col.scale;
        if (v < col.rowLimit) BlendRow(w, col, vs[j], y, w.th - 1 - int64_t(v), times[j]);
      }
      continue;
    }
    int64_t memoryRow;
    if (rowOf && d[0] < known) {
      memoryRow = rowOf[d[0]];
      if (memoryRow < 0) continue;
    } else {
      const double v = double(d[0]) * col.scale;
      if (v >= col.rowLimit) continue;  // trunc(v) > TH - 1
      memoryRow = w.th - 1 - int64_t(v);
    }
    const uint8_t* maskAt = w.mask + memoryRow * w.maskRowBytes + col.sourceX;
    const uint8_t* src = w.text + memoryRow * w.textRowBytes + col.sourceX;
    if (ahead) {
      __builtin_prefetch(maskAt + kAhead);
      __builtin_prefetch(src + kAhead);
      __builtin_prefetch(row + 3 * vs[0] + kAhead, 1);
    }
    const uint8_t coverage = *maskAt;
    if (w.partial[coverage]) {
      const uint8_t* t0 = sources.blends.Table(w, coverage, src[0]);
      const uint8_t* t1 = t0 ? sources.blends.Table(w, coverage, src[1]) : nullptr;
      const uint8_t* t2 = t1 ? sources.blends.Table(w, coverage, src[2]) : nullptr;
      if (t2) {
        for (int j = 0; j < m; ++j) {
          uint8_t* dst = row + 3 * vs[j];
          for (int n = 0; n < times[j]; ++n) dst[0] = t0[dst[0]], dst[1] = t1[dst[1]], dst[2] = t2[dst[2]];
        }
        continue;
      }
      const double a = w.coverage[coverage], keep = 1 - a;
      for (int j = 0; j < m; ++j) {
        uint8_t* dst = row + 3 * vs[j];
        for (int n = 0; n < times[j]; ++n)
          for (int k = 0; k < 3; ++k) dst[k] = RoundByte(dst[k] * keep + src[k] * a);
      }
    } else if (w.select[coverage]) {
      // Lettering's coverage comes in large areas, so these branches are
      // rarely mispredicted, and empty sources cost no reading or writing.
      const uint8_t b = src[0], g = src[1], r = src[2];
      for (int j = 0; j < m; ++j) {
        uint8_t* dst = row + 3 * vs[j];
        dst[0] = b, dst[1] = g, dst[2] = r;
      }
    }
  }
}

// Y-major walks side by side, a run of rows at a time, up to row limit:
// between two rows where any walk moves sideways, every walk stays in its
// column of pixels, so the run's rows blend the same few pixel columns with
// the same summed counts, with no walk bookkeeping per row. Near-vertical
// columns have runs of hundreds of rows. The walks keep their state for the
// rows after limit.
template <bool kFlat>
void RunVertical(const TWarp& w, const TColumn& col, TSourceRows& sources, TWalk* walks, int n,
                 int64_t limit) {
  int64_t u = INT64_MAX, uLast = INT64_MIN;
  for (int i = 0; i < n; ++i)
    if (!Done(walks[i])) u = std::min(u, walks[i].u), uLast = std::max(uLast, walks[i].uEnd);
  uLast = std::min(uLast, limit);
  while (u <= uLast) {
    // The run ends where a walk moves, ends, or one not yet started begins.
    int64_t last = uLast;
    for (int i = 0; i < n; ++i) {
      if (Done(walks[i])) continue;
      last = std::min(last, walks[i].u > u ? walks[i].u - 1 : RunEnd(walks[i]));
    }
    int64_t vs[5];
    int times[5];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      TWalk& k = walks[i];
      if (Done(k) || k.u != u) continue;
      AddVisit(vs, times, m, k);
      if (last == k.uEnd) {
        k.u = k.uEnd + 1;  // done
      } else {
        // No move on the rows skipped: only the error grows.
        k.error += k.flat * (last - k.u);
        k.u = last;
        k.Advance();
      }
    }
    // Row by row, so the walks' neighbouring pixels share their cache lines.
    if (kFlat) {
      for (int64_t y = u; y <= last; ++y)
        for (int j = 0; j < m; ++j) Blend<true>(w, col, vs[j], y, times[j]);
    } else {
      BlendRows(w, col, sources, vs, times, m, u, last);
    }
    u = last + 1;
  }
}

// Runs pay off when every walk moves sideways at most every fourth row (4d
// <= D, with flat = 2d and up = 2(d - D)); more slanted walks would end a
// run on nearly every row.
bool Upright(const TWalk* walks, const bool* yMajor, int n) {
  for (int i = 0; i < n; ++i)
    if (!yMajor[i] || 3 * walks[i].flat + walks[i].up > 0) return false;
  return true;
}

template <bool kFlat>
void RunColumn(const TWarp& w, const TColumn& col, TSourceRows& sources, TWalk* walks, const bool* yMajor,
               int n) {
  bool allY = true, allX = true;
  for (int i = 0; i < n; ++i) allY = allY && yMajor[i], allX = allX && !yMajor[i];
  if (Upright(walks, yMajor, n)) return RunVertical<kFlat>(w, col, sources, walks, n, INT64_MAX);
  if (allY) return RunTogether<true, kFlat>(w, col, walks, n);
  if (allX) return RunTogether<false, kFlat>(w, col, walks, n);
  for (int i = 0; i < n; ++i) {
    if (yMajor[i])
      RunWalk<true, kFlat>(w, col, walks[i]);
    else
      RunWalk<false, kFlat>(w, col, walks[i]);
  }
}

bool Near(TPoint p) {
  return std::llabs(p.X) <= kMaxEnvelopeCoordinate && std::llabs(p.Y) <= kMaxEnvelopeCoordinate;
}

// One column of the mapping: its samples, and the five segments with the
// number of walks over each.
struct TColumnSetup {
  TColumn col;
  int64_t length;
  int64_t yMin, yMax;  // the rows its segments span
  TSegment segments[5];
  int times[5];
  int count;
};

// False for a column that draws nothing: a sample too far out to compute.
bool SetUpColumn(const TWarp& w, const TLine& top, const TLine& bottom, int64_t i, TColumnSetup& c) {
  const int64_t nT = top.SampleCount(), nB = bottom.SampleCount();
  const int64_t n = std::max(nT, nB);
  const int iT = int(nT * i / n), iB = int(nB * i / n);
  const TPoint t = top.GetSample(iT), b = bottom.GetSample(iB);
  const TPoint tp = iT > 0 ? top.GetSample(iT - 1) : t;
  const TPoint bp = iB > 0 ? bottom.GetSample(iB - 1) : b;
  if (!Near(t) || !Near(b) || !Near(tp) || !Near(bp)) return false;
  c.yMin = std::min({t.Y, b.Y, tp.Y, bp.Y});
  c.yMax = std::max({t.Y, b.Y, tp.Y, bp.Y});

  const int64_t ex = int64_t(t.X) - b.X, ey = int64_t(t.Y) - b.Y;
  c.length = int64_t(std::nearbyint(std::sqrt(double(ex * ex + ey * ey))));
  c.col.tx = t.X;
  c.col.ty = t.Y;
  c.col.sourceX = 3 * ((w.tw - 1) * i / (n - 1));
  c.col.scale = c.length == 0 ? 0.0 : double(w.th - 1) / double(c.length);
  c.col.rowLimit = double(w.th);

  // The shifted walks make neighbouring columns overlap by a pixel. Walks
  // over the same pixels (often the first and the third) run once with a
  // count.
  const int64_t side = b.X > t.X ? 1 : -1;
  const TSegment segments[5] = {Ordered(int64_t(t.X) + side, t.Y, b.X, b.Y),
                                Ordered(t.X, t.Y, int64_t(b.X) - side, b.Y), Ordered(tp.X, tp.Y, b.X, b.Y),
                                Ordered(t.X, t.Y, bp.X, bp.Y), Ordered(t.X, t.Y, b.X, b.Y)};
  c.count = 0;
  for (int k = 0; k < 5; ++k) {
    if (std::find(segments, segments + k, segments[k]) != segments + k) continue;
    c.segments[c.count] = segments[k];
    c.times[c.count++] = int(std::count(segments + k, segments + 5, segments[k]));
  }
  return true;
}

// A column as one part of the picture's rows keeps it: upright and y-major
// columns carry their walks from band to band; the others clip their
// segments to each band afresh.
struct TColumnState {
  enum TKind : uint8_t { kVertical, kRows, kGeneral };
  TColumn col;
  TWalk walks[5];
  int64_t yMin, yMax;
  int count;
  TKind kind;
  bool flat;
  int32_t general;  // kGeneral: index of its setup
};

// Rows first .. last of the picture, in bands of a few rows: every column
// draws its pixels of one band before the next band starts, so the rows a
// band reads and writes stay in the caches while the columns pass over them.
void WarpRows(const TWarp& whole, const std::vector<TColumnSetup>& setups, const TDistanceTable& table,
              int64_t first, int64_t last, int64_t bandRows) {
  TWarp w = whole;
  w.yLo = first, w.yHi = last;
  std::vector<TColumnState> columns;
  for (size_t i = 0; i < setups.size(); ++i) {
    const TColumnSetup& c = setups[i];
    if (c.yMax < first || c.yMin > last) continue;
    TColumnState state;
    state.col = c.col;
    state.flat = c.length == 0;
    state.count = 0;
    bool yMajor[5];
    for (int k = 0; k < c.count; ++k)
      if (StartWalk(w, c.segments[k], c.times[k], state.walks[state.count]))
        yMajor[state.count++] = c.segments[k].yMajor;
    if (state.count == 0) continue;
    bool allY = true;
    for (int k = 0; k < state.count; ++k) allY = allY && yMajor[k];
    if (state.flat || !allY) {
      state.kind = TColumnState::kGeneral;
      state.general = int32_t(i);
      state.yMin = c.yMin, state.yMax = c.yMax;
    } else {
      state.kind = Upright(state.walks, yMajor, state.count) ? TColumnState::kVertical : TColumnState::kRows;
      state.yMin = INT64_MAX, state.yMax = INT64_MIN;
      for (int k = 0; k < state.count; ++k)
        state.yMin = std::min(state.yMin, state.walks[k].u),
        state.yMax = std::max(state.yMax, state.walks[k].uEnd);
    }
    columns.push_back(state);
  }

  TSourceRows sources(table);
  for (w.yLo = first; w.yLo <= last; w.yLo += bandRows) {
    w.yHi = std::min(last, w.yLo + bandRows - 1);
    for (TColumnState& s : columns) {
      if (s.yMax < w.yLo || s.yMin > w.yHi) continue;
      switch (s.kind) {
        case TColumnState::kVertical:
          RunVertical<false>(w, s.col, sources, s.walks, s.count, w.yHi);
          break;
        case TColumnState::kRows:
          RunRows(w, s.col, s.walks, s.count, w.yHi);
          break;
        case TColumnState::kGeneral: {
          const TColumnSetup& g = setups[size_t(s.general)];
          TWalk walks[5];
          bool yMajor[5];
          int count = 0;
          for (int k = 0; k < g.count; ++k)
            if (StartWalk(w, g.segments[k], g.times[k], walks[count])) yMajor[count++] = g.segments[k].yMajor;
          if (count == 0) break;
          if (s.flat)
            RunColumn<true>(w, s.col, sources, walks, yMajor, count);
          else
            RunColumn<false>(w, s.col, sources, walks, yMajor, count);
          break;
        }
      }
    }
  }
}

}  // namespace

uint64_t FastNewtonSqrt(uint64_t q) { return Distance(q); }

std::vector<uint64_t> ColumnDistances(int64_t dx, int64_t dy, int64_t count) {
  std::vector<uint64_t> out;
  if (std::llabs(dx) > kMaxEnvelopeCoordinate || std::llabs(dy) > kMaxEnvelopeCoordinate || count <= 0)
    return out;
  out.reserve(size_t(count));
  TColumnDistance distance;
  distance.Start(dx, dy);
  for (int64_t i = 0; i < count; ++i, distance.Next()) out.push_back(uint64_t(distance.Value()));
  return out;
}

void WarpText(const TDib& result, const TDib& text, const TDib& mask, double opacity, const TLine& top,
              const TLine& bottom) {
  if (!DibIs24Bit(result) || !DibIs24Bit(text) || !DibIs24Bit(mask)) return;
  if (DibWidth(mask) != DibWidth(text) || DibHeight(mask) != DibHeight(text)) return;
  // One column has no defined source column, so it draws nothing either.
  if (std::max(top.SampleCount(), bottom.SampleCount()) < 2) return;

  opacity = opacity > 0 ? std::min(opacity, 1.0) : 0.0;
  TWarp w;
  w.result = result.Bits;
  w.resultRowBytes = result.RowBytes;
  w.rw = DibWidth(result);
  w.rh = DibHeight(result);
  w.text = text.Bits;
  w.textRowBytes = text.RowBytes;
  w.mask = mask.Bits;
  w.maskRowBytes = mask.RowBytes;
  w.tw = DibWidth(text);
  w.th = DibHeight(text);
  w.yLo = 0;
  w.yHi = w.rh - 1;
  for (int m = 0; m < 256; ++m) {
    const double a = (255 - m) * opacity / 255;
    w.coverage[m] = a;
    w.partial[m] = a != 0 && a != 1;
    w.select[m] = a == 1 ? 0xff : 0;
  }

  // The columns that reach the picture's rows, in order, set up once for all
  // parts; and how many reach each row, to give the parts equal work.
  const int64_t n = std::max(top.SampleCount(), bottom.SampleCount());
  std::vector<TColumnSetup> setups;
  std::vector<int64_t> reach(size_t(w.rh) + 1, 0);
  int64_t farthest = 0;
  TColumnSetup c;
  for (int64_t i = 0; i < n; ++i) {
    if (!SetUpColumn(w, top, bottom, i, c)) continue;
    const int64_t lo = std::max<int64_t>(c.yMin, 0), hi = std::min(c.yMax, w.rh - 1);
    if (lo > hi) continue;
    farthest = std::max<int64_t>({farthest, std::llabs(c.col.ty), std::llabs(c.yMin), std::llabs(c.yMax)});
    ++reach[size_t(lo)];
    --reach[size_t(hi + 1)];
    setups.push_back(c);
  }
  // Distances are kept for rows as far from a top sample as the picture
  // reaches, unless a sample lies far outside.
  const TDistanceTable table(std::min<int64_t>(farthest + w.rh + 1, int64_t(1) << 16));

  // Parts of consecutive rows, each drawn by one worker; no pixel lies in
  // two parts, and within a part every pixel sees its visits in the order of
  // the whole mapping.
  int64_t total = 0, open = 0;
  for (int64_t y = 0; y < w.rh; ++y) open += reach[size_t(y)], reach[size_t(y)] = open + 1, total += open + 1;
  // Each part sets up every column it meets: about a hundred rows pay for it.
  const int parts = int(std::clamp<int64_t>(w.rh / LeastPart(100), 1, ParallelParts()));
  std::vector<int64_t> starts{0};
  int64_t sum = 0;
  for (int64_t y = 0; y + 1 < w.rh && int(starts.size()) < parts; ++y) {
    sum += reach[size_t(y)];
    if (sum * parts >= total * int64_t(starts.size())) starts.push_back(y + 1);
  }
  starts.push_back(w.rh);
  // Bands of rows small enough that their pages stay in the address cache.
  const int64_t bandRows = std::max<int64_t>(8, (int64_t(1) << 17) / w.resultRowBytes);
  ParallelFor(int(starts.size()) - 1, [&](int part) {
    WarpRows(w, setups, table, starts[size_t(part)], starts[size_t(part) + 1] - 1, bandRows);
  });
}

void RenderDib(const TSettings& settings, TPictures& pictures, const TLine& top, const TLine& bottom) {
  const TDib& result = *pictures.ResultDib;
  if (!result.Bits) return;
  FillDi0Bkgnd(result, settings.background, pictures.BkTextureDib);
  const bool frame = settings.frame.style != TFrameStyle::None;
  if (frame && !settings.frame.overText) RenderBorder(result, settings.frame);
  WarpText(result, *pictures.TextDib, *pictures.MaskDib, pictures.TextOpacity, top, bottom);
  if (frame && settings.frame.overText) RenderBorder(result, settings.frame);
}
