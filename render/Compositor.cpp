#include "render/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/Frame.h"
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

// Rows from the walk's current one to the last it visits at its current v:
// v moves after the first row whose error is >= 0.
int64_t RunEnd(const TWalk& k) {
  if (k.error >= 0) return k.u;
  if (k.flat == 0) return k.uEnd;  // d = 0: v never moves
  return std::min(k.uEnd, k.u + (-k.error + k.flat - 1) / k.flat);
}

// Y-major walks side by side, a run of rows at a time: between two rows
// where any walk moves sideways, every walk stays in its column of pixels,
// so the run's rows blend the same few pixel columns with the same summed
// counts, with no walk bookkeeping per row. Near-vertical columns have runs
// of hundreds of rows.
template <bool kFlat>
void RunVertical(const TWarp& w, const TColumn& col, TWalk* walks, int n) {
  int64_t u = walks[0].u, uLast = walks[0].uEnd;
  for (int i = 1; i < n; ++i) u = std::min(u, walks[i].u), uLast = std::max(uLast, walks[i].uEnd);
  bool done[5] = {};
  while (u <= uLast) {
    // The run ends where a walk moves, ends, or one not yet started begins.
    int64_t last = uLast;
    for (int i = 0; i < n; ++i) {
      if (done[i]) continue;
      last = std::min(last, walks[i].u > u ? walks[i].u - 1 : RunEnd(walks[i]));
    }
    int64_t vs[5];
    int times[5];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      TWalk& k = walks[i];
      if (done[i] || k.u != u) continue;
      AddVisit(vs, times, m, k);
      if (last == k.uEnd) {
        done[i] = true;
      } else {
        // No move on the rows skipped: only the error grows.
        k.error += k.flat * (last - k.u);
        k.u = last;
        k.Advance();
      }
    }
    // Row by row, so the walks' neighbouring pixels share their cache lines.
    for (int64_t y = u; y <= last; ++y)
      for (int j = 0; j < m; ++j) Blend<kFlat>(w, col, vs[j], y, times[j]);
    u = last + 1;
  }
}

template <bool kFlat>
void RunColumn(const TWarp& w, const TColumn& col, TWalk* walks, const bool* yMajor, int n) {
  bool allY = true, allX = true;
  for (int i = 0; i < n; ++i) allY = allY && yMajor[i], allX = allX && !yMajor[i];
  // Runs pay off when every walk moves sideways at most every fourth row
  // (4d <= D, with flat = 2d and up = 2(d - D)); more slanted walks would end
  // a run on nearly every row.
  bool upright = allY;
  for (int i = 0; i < n; ++i) upright = upright && 3 * walks[i].flat + walks[i].up <= 0;
  if (upright) return RunVertical<kFlat>(w, col, walks, n);
  if (allY) return RunTogether<true, kFlat>(w, col, walks, n);
  if (allX) return RunTogether<false, kFlat>(w, col, walks, n);
  for (int i = 0; i < n; ++i) {
    if (yMajor[i])
      RunWalk<true, kFlat>(w, col, walks[i]);
    else
      RunWalk<false, kFlat>(w, col, walks[i]);
  }
}

bool Usable24(const TDib& dib) {
  return dib.Bits && DibBitCount(dib) == 24 && DibWidth(dib) > 0 && DibHeight(dib) > 0;
}

bool Near(TPoint p) {
  return std::llabs(p.X) <= kMaxEnvelopeCoordinate && std::llabs(p.Y) <= kMaxEnvelopeCoordinate;
}

// One band of picture rows: the columns in order, so a pixel sees its
// visits in the order of the whole mapping.
void WarpBand(const TWarp& w, const TLine& top, const TLine& bottom) {
  const int64_t nT = top.SampleCount(), nB = bottom.SampleCount();
  const int64_t n = std::max(nT, nB);
  for (int64_t i = 0; i < n; ++i) {
    const int iT = int(nT * i / n), iB = int(nB * i / n);
    const TPoint t = top.GetSample(iT), b = bottom.GetSample(iB);
    const TPoint tp = iT > 0 ? top.GetSample(iT - 1) : t;
    const TPoint bp = iB > 0 ? bottom.GetSample(iB - 1) : b;
    if (!Near(t) || !Near(b) || !Near(tp) || !Near(bp)) continue;
    if (std::max({t.Y, b.Y, tp.Y, bp.Y}) < w.yLo || std::min({t.Y, b.Y, tp.Y, bp.Y}) > w.yHi) continue;

    const int64_t ex = int64_t(t.X) - b.X, ey = int64_t(t.Y) - b.Y;
    const int64_t length = int64_t(std::nearbyint(std::sqrt(double(ex * ex + ey * ey))));
    TColumn col;
    col.tx = t.X;
    col.ty = t.Y;
    col.sourceX = 3 * ((w.tw - 1) * i / (n - 1));
    col.scale = length == 0 ? 0.0 : double(w.th - 1) / double(length);
    col.rowLimit = double(w.th);

    // The shifted walks make neighbouring columns overlap by a pixel. Walks
    // over the same pixels (often the first and the third) run once with a
    // count.
    const int64_t side = b.X > t.X ? 1 : -1;
    const TSegment segments[5] = {Ordered(int64_t(t.X) + side, t.Y, b.X, b.Y),
                                  Ordered(t.X, t.Y, int64_t(b.X) - side, b.Y), Ordered(tp.X, tp.Y, b.X, b.Y),
                                  Ordered(t.X, t.Y, bp.X, bp.Y), Ordered(t.X, t.Y, b.X, b.Y)};
    TWalk walks[5];
    bool yMajor[5];
    int count = 0;
    for (int k = 0; k < 5; ++k) {
      if (std::find(segments, segments + k, segments[k]) != segments + k) continue;
      const int times = int(std::count(segments + k, segments + 5, segments[k]));
      if (StartWalk(w, segments[k], times, walks[count])) yMajor[count++] = segments[k].yMajor;
    }
    if (count == 0) continue;
    if (length == 0)
      RunColumn<true>(w, col, walks, yMajor, count);
    else
      RunColumn<false>(w, col, walks, yMajor, count);
  }
}

}  // namespace

uint64_t FastNewtonSqrt(uint64_t q) { return Distance(q); }

void WarpText(const TDib& result, const TDib& text, const TDib& mask, double opacity, const TLine& top,
              const TLine& bottom) {
  if (!Usable24(result) || !Usable24(text) || !Usable24(mask)) return;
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
  for (int m = 0; m < 256; ++m) {
    const double a = (255 - m) * opacity / 255;
    w.coverage[m] = a;
    w.partial[m] = a != 0 && a != 1;
    w.select[m] = a == 1 ? 0xff : 0;
  }
  // Bands of rows keep the pages a column's walks touch few enough for the
  // address cache; tall columns otherwise miss it on every row.
  const int64_t band = std::max<int64_t>(64, (int64_t(1) << 20) / w.resultRowBytes);
  for (w.yLo = 0; w.yLo < w.rh; w.yLo += band) {
    w.yHi = std::min(w.rh, w.yLo + band) - 1;
    WarpBand(w, top, bottom);
  }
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
