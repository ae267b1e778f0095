#include "effects/Bevel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "deform/Lines.h"
#include "image/DibImage.h"
#include "image/InkPlane.h"
#include "image/Parallel.h"
#include "image/Rastiq.h"

int BevelBandWidth(int len, double widthFactor, bool fixedWidth) {
  // Extended precision keeps the product exact, so width 70 % (0.35, stored a
  // little below) does not round a chord of 20 up to a band of 7.
  const long double w = fixedWidth ? 15.0L * widthFactor : static_cast<long double>(len) * widthFactor;
  if (!(w > 0)) return 0;  // also NaN: no band
  if (w >= static_cast<long double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(w);  // truncates toward zero
}

long double BevelLight(int profile, bool firstPart, int v, int bandWidth, long double lightFactor) {
  // Integer products first, then the divisions by the band width and the light factor.
  const int64_t n = bandWidth, half = bandWidth / 2;
  long double light = 0;
  switch (profile) {
    case kBevelLinear:
      light = 196 / lightFactor;
      break;
    case kBevelConvex:
      light = static_cast<long double>((n - v) * 255) / n / lightFactor;
      break;
    case kBevelConcave:
      light = static_cast<long double>((firstPart ? v + half : v - half) * 255) / n / lightFactor;
      break;
    default:
      break;  // "flat" and unknown indices
  }
  if (light > 255) light = 255;
  return light;
}

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Adding 2^(digits - 1) leaves no fraction bits, so the addition itself rounds
// to the nearest integer, ties to even, like std::nearbyint under the default
// rounding mode, without its costly save and restore of the floating-point
// environment (that was most of the pass's time).
const long double kRoundMagic = std::ldexp(1.0L, std::numeric_limits<long double>::digits - 1);

// round(value) clamped to a byte; only a negative light factor leaves 0 .. 255.
inline uint8_t RoundToByte(long double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  const long double shifted = value + kRoundMagic;  // strict floating point keeps this step
  return static_cast<uint8_t>(static_cast<int>(static_cast<double>(shifted - kRoundMagic)));
}

// The sample runs of the rotated square's sides c0 -> c1 (offsets between the
// scan lines) and c0 -> c3 (one scan line). The square's half side is the
// picture's diagonal, so the scan lines cover the picture at any angle.
struct TSweepPaths {
  std::vector<TPoint> offset;
  std::vector<TPoint> scan;
};

TSweepPaths SweepPaths(int w, int h, double angle) {
  const int64_t squared = int64_t(w) * w + int64_t(h) * h;
  const int32_t o = static_cast<int32_t>(std::sqrt(static_cast<long double>(squared)));
  const long double theta = static_cast<long double>(angle) * kPi / 180;
  const long double cosT = std::cos(theta), sinT = std::sin(theta);
  // Rotates a corner about the picture's centre; y grows downward, so a
  // positive angle turns clockwise on the screen.
  const auto corner = [&](int32_t x, int32_t y) {
    return TPoint{w / 2 + static_cast<int32_t>(std::nearbyint(x * cosT - y * sinT)),
                  h / 2 + static_cast<int32_t>(std::nearbyint(x * sinT + y * cosT))};
  };
  const TPoint c0 = corner(-o, -o), c1 = corner(o, -o), c3 = corner(-o, o);
  TLine offsetLine, scanLine;
  offsetLine.AddPoint(c0.X, c0.Y);
  offsetLine.AddPoint(c1.X, c1.Y);
  offsetLine.Rasterize();
  scanLine.AddPoint(c0.X, c0.Y);
  scanLine.AddPoint(c3.X, c3.Y);
  scanLine.Rasterize();
  return {offsetLine.Samples(), scanLine.Samples()};
}

// Which samples of a rasterised segment have a coordinate in lo .. hi. The
// segment moves monotonically along each axis, so they form one stretch;
// a table of counts per coordinate finds it in constant time.
class TAxisIndex {
 public:
  explicit TAxisIndex(const std::vector<int32_t>& values) {
    if (values.empty()) return;
    rising_ = values.front() <= values.back();
    min_ = std::min(values.front(), values.back());
    max_ = std::max(values.front(), values.back());
    // ahead_[v - min_ + 1]: the samples that come before every sample at v,
    // for v = min_ - 1 .. max_ + 1.
    ahead_.assign(size_t(max_ - min_ + 3), 0);
    for (const int32_t v : values) ++ahead_[size_t(v - min_ + 1)];
    uint32_t sum = 0;
    if (rising_) {
      for (uint32_t& a : ahead_) sum += std::exchange(a, sum);
    } else {
      for (auto a = ahead_.rbegin(); a != ahead_.rend(); ++a) sum += std::exchange(*a, sum);
    }
  }

  // Indices [first, last) of the samples whose coordinate lies in lo .. hi.
  std::pair<size_t, size_t> Within(int64_t lo, int64_t hi) const {
    if (ahead_.empty() || lo > hi) return {0, 0};
    if (rising_) return {Ahead(lo), Ahead(hi + 1)};
    return {Ahead(hi), Ahead(lo - 1)};
  }

 private:
  size_t Ahead(int64_t v) const {
    return ahead_[size_t(std::clamp<int64_t>(v, int64_t(min_) - 1, int64_t(max_) + 1) - min_ + 1)];
  }

  bool rising_ = true;
  int32_t min_ = 0, max_ = 0;
  std::vector<uint32_t> ahead_;
};

// Consecutive scan lines over the same pixels, shaded `times` times in a row.
struct TLineRun {
  int32_t ox, oy;  // the scan path's shift
  int times;
};

// The scan lines in sweep order, three per step of the offset path, with
// repeats folded into counts. Lines that are the same pixels are repeats:
// equal shifts, or, on a scan path of one constant step, shifts one step
// apart whose ends both lie outside the picture (at 45 degrees the first two
// lines of a diagonal step are such a pair).
std::vector<TLineRun> LineRuns(const std::vector<TPoint>& offset, const std::vector<TPoint>& scan, int w,
                               int h) {
  bool uniform = scan.size() >= 2;
  const TPoint step = uniform ? TPoint{scan[1].X - scan[0].X, scan[1].Y - scan[0].Y} : TPoint{};
  for (size_t m = 1; uniform && m < scan.size(); ++m)
    uniform = scan[m].X - scan[m - 1].X == step.X && scan[m].Y - scan[m - 1].Y == step.Y;
  const auto outside = [&](TPoint s, int64_t ox, int64_t oy) {
    const int64_t x = s.X + ox, y = s.Y + oy;
    return x < 0 || y < 0 || x >= w || y >= h;
  };
  const auto endsOutside = [&](int64_t ox, int64_t oy) {
    return outside(scan.front(), ox, oy) && outside(scan.back(), ox, oy);
  };
  const auto samePixels = [&](const TLineRun& a, int32_t ox, int32_t oy) {
    if (a.ox == ox && a.oy == oy) return true;
    if (!uniform) return false;
    const int64_t ddx = int64_t(ox) - a.ox, ddy = int64_t(oy) - a.oy;
    const bool oneStep = (ddx == step.X && ddy == step.Y) || (ddx == -step.X && ddy == -step.Y);
    return oneStep && endsOutside(a.ox, a.oy) && endsOutside(ox, oy);
  };
  std::vector<TLineRun> runs;
  runs.reserve(offset.size() * 3);
  const auto add = [&](int32_t ox, int32_t oy) {
    if (!runs.empty() && samePixels(runs.back(), ox, oy))
      ++runs.back().times;
    else
      runs.push_back({ox, oy, 1});
  };
  // Where the offset path steps diagonally, the first two lines fill the gap
  // between neighbouring lines.
  const TPoint origin = offset.front();
  int32_t pdx = 0, pdy = 0;
  for (const TPoint& o : offset) {
    const int32_t dx = o.X - origin.X, dy = o.Y - origin.Y;
    add(pdx, dy);
    add(dx, pdy);
    add(dx, dy);
    pdx = dx, pdy = dy;
  }
  return runs;
}

#if defined(__SSE2__)
// Eight rows of eight bytes, from stride apart at from, become eight columns
// of eight bytes, stride apart at to.
inline void Transpose8x8(const uint8_t* from, int64_t fromStride, uint8_t* to, int64_t toStride) {
  __m128i a[8];
  for (int k = 0; k < 8; ++k) a[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + k * fromStride));
  const __m128i b0 = _mm_unpacklo_epi8(a[0], a[1]), b1 = _mm_unpacklo_epi8(a[2], a[3]);
  const __m128i b2 = _mm_unpacklo_epi8(a[4], a[5]), b3 = _mm_unpacklo_epi8(a[6], a[7]);
  const __m128i c0 = _mm_unpacklo_epi16(b0, b1), c1 = _mm_unpackhi_epi16(b0, b1);
  const __m128i c2 = _mm_unpacklo_epi16(b2, b3), c3 = _mm_unpackhi_epi16(b2, b3);
  const __m128i d[4] = {_mm_unpacklo_epi32(c0, c2), _mm_unpackhi_epi32(c0, c2), _mm_unpacklo_epi32(c1, c3),
                        _mm_unpackhi_epi32(c1, c3)};
  for (int k = 0; k < 4; ++k) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + (2 * k) * toStride), d[k]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + (2 * k + 1) * toStride), _mm_unpackhi_epi64(d[k], d[k]));
  }
}
#endif

// The letter shape, one byte per pixel, 1 for a letter. Scan lines that run
// mostly down the picture read it by columns, the others by rows, so that a
// line's neighbouring samples lie next to each other in memory.
class TLetters {
 public:
  // From the blue bytes of a 24-bit mask: a letter where it is not 255.
  explicit TLetters(const TDib& mask)
      : TLetters(DibWidth(mask), DibHeight(mask), [&mask](int y, int64_t x0, int64_t x1, uint8_t* cells) {
          const uint8_t* row = DibLine(mask, y);
          for (int64_t x = x0; x < x1; ++x) cells[x] = row[3 * x] != 255;
        }) {}

  // From an ink plane: a letter where there is ink.
  explicit TLetters(const TInkPlane& shape)
      : TLetters(shape.width, shape.height, [&shape](int y, int64_t x0, int64_t x1, uint8_t* cells) {
          const uint8_t* row = shape.Row(y);
          for (int64_t x = x0; x < x1; ++x) cells[x] = IsInk(row[x]);
        }) {}

  template <class RowCells>
  TLetters(int w, int h, RowCells rowCells) : w_(w), h_(h) {
    rows_.reset(new uint8_t[size_t(w_) * size_t(h_)]);  // written whole below
    columnWork_.assign(size_t(w_), h_);
    // By stretches of columns, each counting its own columns' letters on
    // every eighth row, enough to weigh the columns.
    ParallelRanges(w_, 64, [&](int64_t x0, int64_t x1) {
      int64_t* work = columnWork_.data();
      for (int y = 0; y < h_; ++y) {
        uint8_t* cells = rows_.get() + size_t(y) * size_t(w_);
        rowCells(y, x0, x1, cells);
        if (y % 8 == 0)
          for (int64_t x = x0; x < x1; ++x) work[x] += 32 * cells[x];
      }
    });
  }

  int Width() const { return w_; }
  int Height() const { return h_; }
  const uint8_t* Rows() const { return rows_.get(); }

  // Made on first use, before any worker reads it.
  const uint8_t* Columns() {
    if (!columns_) {
      columns_.reset(new uint8_t[size_t(w_) * size_t(h_)]);  // written whole below
      ParallelRanges(w_, 64, [&](int64_t x0, int64_t x1) {
        int64_t x = x0;
#if defined(__SSE2__)
        // Blocks of 8 x 8 cells, turned in registers.
        for (; x + 8 <= x1; x += 8) {
          int y = 0;
          for (; y + 8 <= h_; y += 8)
            Transpose8x8(rows_.get() + size_t(y) * size_t(w_) + size_t(x), w_,
                         columns_.get() + size_t(x) * size_t(h_) + size_t(y), h_);
          for (; y < h_; ++y)
            for (int64_t k = x; k < x + 8; ++k)
              columns_[size_t(k) * size_t(h_) + size_t(y)] = rows_[size_t(y) * size_t(w_) + size_t(k)];
        }
#endif
        for (; x < x1; ++x)
          for (int y = 0; y < h_; ++y)
            columns_[size_t(x) * size_t(h_) + size_t(y)] = rows_[size_t(y) * size_t(w_) + size_t(x)];
      });
    }
    return columns_.get();
  }

  // An estimate of each column's share of a pass's work: its samples and,
  // more heavily, its letter pixels.
  const std::vector<int64_t>& ColumnWork() const { return columnWork_; }

 private:
  int w_, h_;
  std::unique_ptr<uint8_t[]> rows_, columns_;  // not cleared: both are written whole
  std::vector<int64_t> columnWork_;
};

// Everything the scan lines of one pass share; read-only while they run.
struct TSweep {
  const TBevelParams& p;
  int w = 0, h = 0;
  uint8_t* text = nullptr;
  int64_t rowBytes = 0;
  std::vector<int32_t> xs, ys;  // the scan path
  TAxisIndex xIndex, yIndex;
  std::vector<TLineRun> lines;
  // The letter cells in the layout that suits the scan lines; a sample's
  // cell is cellBase[m] plus the line's shift, ox * cellX + oy * cellY.
  bool steep = false;
  const uint8_t* cells = nullptr;
  int64_t cellX = 1, cellY = 1;
  int cellStep = 0;  // +1 or -1 when every line runs through consecutive cells
  std::vector<int64_t> cellBase, textBase;
  std::vector<const uint8_t*> textureRows;
  int repeatX = 1, repeatY = 1;

  TSweep(TLetters& letters, const TDib& textDib, const TDib* texture, const TBevelParams& params,
         const TSweepPaths& paths)
      : p(params),
        w(DibWidth(textDib)),
        h(DibHeight(textDib)),
        text(textDib.Bits),
        rowBytes(textDib.RowBytes),
        xs(Coordinates(paths.scan, &TPoint::X)),
        ys(Coordinates(paths.scan, &TPoint::Y)),
        xIndex(xs),
        yIndex(ys),
        lines(LineRuns(paths.offset, paths.scan, w, h)) {
    const TPoint from = paths.scan.front(), to = paths.scan.back();
    steep = std::llabs(int64_t(to.X) - from.X) < std::llabs(int64_t(to.Y) - from.Y);
    cells = steep ? letters.Columns() : letters.Rows();
    cellX = steep ? h : 1;
    cellY = steep ? 1 : w;
    const size_t n = xs.size();
    cellBase.resize(n), textBase.resize(n);
    for (size_t m = 0; m < n; ++m) {
      cellBase[m] = xs[m] * cellX + ys[m] * cellY;
      textBase[m] = 3 * int64_t(xs[m]) - int64_t(ys[m]) * rowBytes;
    }
    cellStep = n >= 2 && std::llabs(cellBase[1] - cellBase[0]) == 1 ? int(cellBase[1] - cellBase[0]) : 0;
    for (size_t m = 1; cellStep != 0 && m < n; ++m)
      if (cellBase[m] - cellBase[m - 1] != cellStep) cellStep = 0;
    if (texture) {
      // The band repeats the texture every Wt - 1 columns and Ht - 1 rows; a
      // texture one pixel wide or high repeats its first column or row.
      repeatX = std::max(DibWidth(*texture) - 1, 1);
      repeatY = std::max(DibHeight(*texture) - 1, 1);
      textureRows.resize(size_t(repeatY));
      for (int y = 0; y < repeatY; ++y) textureRows[size_t(y)] = DibLine(*texture, y);
    }
  }

  static std::vector<int32_t> Coordinates(const std::vector<TPoint>& points, int32_t TPoint::*axis) {
    std::vector<int32_t> out(points.size());
    for (size_t i = 0; i < points.size(); ++i) out[i] = points[i].*axis;
    return out;
  }
};

// How many cells from p on (p[0], p[1], ... or p[0], p[-1], ...), at most
// n, hold `cell`; eight at a time.
template <int kStep>
size_t SameCells(const uint8_t* p, size_t n, uint8_t cell) {
  size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint64_t pattern = cell ? 0x0101010101010101u : 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, kStep > 0 ? p + i : p - i - 7, 8);
    word ^= pattern;
    if (word) return i + size_t(kStep > 0 ? __builtin_ctzll(word) : __builtin_clzll(word)) / 8;
  }
#endif
  while (i < n && p[kStep > 0 ? std::ptrdiff_t(i) : -std::ptrdiff_t(i)] == cell) ++i;
  return i;
}

// The light in single precision: a byte s becomes s * F + L on the lit side,
// s * F on the shaded side, rounded to the nearest whole number by adding
// and taking away 2^23 (where floats are whole numbers). F and L as floats,
// the product and the sum each move the value by at most 2^-16, so it lies
// within 3.5 x 2^-16 of the exact value. Where it keeps kMargin from a point
// halfway between whole numbers, the rounding is the extended precision
// result rounded half to even; nearer ones are recomputed exactly.
constexpr float kMargin = 1.0f / 8192;
constexpr float kWhole = 8388608.0f;  // 2^23

// Three bytes shaded `times` times in a row; false, leaving value alone,
// when a result comes near a rounding boundary.
inline bool ShadeBytes(uint8_t value[3], float factor, float add, int times) {
  float v[3] = {float(value[0]), float(value[1]), float(value[2])};
  bool near = false;
  for (int i = 0; i < times; ++i)
    for (int k = 0; k < 3; ++k) {
      const float y = v[k] * factor + add;
      v[k] = (y + kWhole) - kWhole;
      near = near || !(std::fabs(y - v[k]) < 0.5f - kMargin);
    }
  if (near) return false;
  for (int k = 0; k < 3; ++k) value[k] = uint8_t(v[k]);
  return true;
}

#if defined(__SSE2__)
// The same for one byte of four pixels in the lanes of v; worst keeps the
// largest distance from a result to its rounding.
// kTimes > 0 fixes the count, so the three bytes' steps interleave.
template <int kTimes>
inline __m128 ShadeLanes(__m128 v, __m128 factor, __m128 add, int times, __m128& worst) {
  const __m128 whole = _mm_set1_ps(kWhole), magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  for (int i = 0; i < (kTimes > 0 ? kTimes : times); ++i) {
    const __m128 y = _mm_add_ps(_mm_mul_ps(v, factor), add);
    v = _mm_sub_ps(_mm_add_ps(y, whole), whole);
    worst = _mm_max_ps(worst, _mm_and_ps(_mm_sub_ps(y, v), magnitude));
  }
  return v;
}
#endif

// The light of every depth of one band width, in single precision.
struct TBandLight {
  std::vector<float> factor;  // F
  std::vector<float> light;   // L
};

// Shades the scan lines' letter pixels in columns xlo .. xhi. Pixels of other
// columns are left to other workers: every pixel gets the same shadings in
// the same order whatever the split, so any split gives the same bytes.
class TBevelWorker {
 public:
  TBevelWorker(const TSweep& sweep, int32_t xlo, int32_t xhi)
      : s_(sweep), p_(sweep.p), xlo_(xlo), xhi_(xhi), bandOfLength_(sweep.xs.size() + 1, -1) {
    // The candlepower gives factors of 0.6 to 43; factors far outside leave
    // the range the float arithmetic covers.
    exactOnly_ = !(p_.lightFactor >= 1e-6L && p_.lightFactor <= 1e6L);
  }

  void Run() {
    for (const TLineRun& line : s_.lines) ShadeLine(line);
  }

 private:
  enum TSource { kOwn, kColour, kTexture };

  // Where a chord's pixels are and how they are lit.
  struct TTarget {
    const float* factor;
    const float* light;
    int v, dir, band;
    bool lit, firstPart;
  };

  bool Letter(size_t m) const { return s_.cells[s_.cellBase[m] + cellShift_] != 0; }

  // The first sample from m on, before end, whose cell is not `cell`.
  size_t Skip(size_t m, size_t end, uint8_t cell) const {
    if (m >= end) return m;
    const uint8_t* p = s_.cells + (s_.cellBase[m] + cellShift_);
    if (s_.cellStep > 0) return m + SameCells<1>(p, end - m, cell);
    if (s_.cellStep < 0) return m + SameCells<-1>(p, end - m, cell);
    const int64_t* base = s_.cellBase.data();
    const uint8_t* cells = s_.cells;
    const int64_t shift = cellShift_;
    while (m < end && cells[base[m] + shift] == cell) ++m;
    return m;
  }

  // The stretch of the line inside the picture is walked from the first
  // chord that reaches this worker's columns to the last; a chord is measured
  // whole even where it runs into other columns.
  void ShadeLine(const TLineRun& line) {
    const int32_t ox = line.ox, oy = line.oy;
    const auto inX = s_.xIndex.Within(-int64_t(ox), s_.w - 1 - int64_t(ox));
    const auto inY = s_.yIndex.Within(-int64_t(oy), s_.h - 1 - int64_t(oy));
    const size_t a = std::max(inX.first, inY.first), b = std::min(inX.second, inY.second);
    if (a >= b) return;
    const auto mine = s_.xIndex.Within(int64_t(xlo_) - ox, int64_t(xhi_) - ox);
    first_ = std::max(mine.first, a), last_ = std::min(mine.second, b);
    if (first_ >= last_) return;
    ox_ = ox, oy_ = oy, times_ = line.times;
    cellShift_ = ox * s_.cellX + oy * s_.cellY;
    textShift_ = int64_t(s_.h - 1 - oy) * s_.rowBytes + 3 * int64_t(ox);

    size_t m = first_;
    if (Letter(m))
      while (m > a && Letter(m - 1)) --m;
    for (;;) {
      m = Skip(m, last_, 0);
      if (m >= last_) break;
      const size_t start = m;
      m = Skip(m + 1, b, 1);
      if (m < b) {
        ShadeChord(start, int(m - start));
      } else if (BandOf(1) > 0) {
        // The chord runs into the picture's edge and is not recorded: each
        // of its pixels counts as a chord of one.
        for (size_t i = std::max(start, first_); i < last_; ++i) ShadeChord(i, 1);
      }
    }
  }

  int BandOf(int length) {
    int& band = bandOfLength_[size_t(length)];
    if (band < 0) band = BevelBandWidth(length, p_.widthFactor, p_.fixedWidth);
    return band;
  }

  // The light of depths 0 .. band - 1, made once per band width.
  const TBandLight& Light(int band) {
    if (light_.size() <= size_t(band)) light_.resize(size_t(band) + 1);
    TBandLight& l = light_[size_t(band)];
    if (l.factor.empty()) {
      l.factor.resize(size_t(band));
      l.light.resize(size_t(band));
      const double f = double(p_.lightFactor);
      const int64_t n = band, half = band / 2;
      for (int v = 0; v < band; ++v) {
        const bool first = BevelFirstPart(v, band);
        double light = 0;
        switch (first ? p_.profile1 : p_.profile2) {
          case kBevelLinear:
            light = 196 / f;
            break;
          case kBevelConvex:
            light = double((n - v) * 255) / double(n) / f;
            break;
          case kBevelConcave:
            light = double((first ? v + half : v - half) * 255) / double(n) / f;
            break;
          default:
            break;
        }
        light = std::min(light, 255.0);
        l.factor[size_t(v)] = float(1 - light / 255);
        l.light[size_t(v)] = float(light);
      }
    }
    return l;
  }

  // A chord of len samples from sample start: the lit band from the side the
  // light enters (the other side with inverse on), the shaded band from the
  // other, each split into its two parts.
  void ShadeChord(size_t start, int len) {
    const int band = BandOf(len);
    if (band <= 0) return;
    if (!p_.inverse) {
      Side(start, len, band, 0, std::min(band, len), true, true);
      Side(start, len, band, std::max(band, len - band), len, false, false);
    } else {
      Side(start, len, band, std::max(len - band, 0), len, false, true);
      Side(start, len, band, 0, std::min(band, len - band), true, false);
    }
  }

  // Positions p0 .. p1 - 1 of a chord, at depth v = position counted from
  // the entering side, or from the leaving side.
  void Side(size_t start, int len, int band, int p0, int p1, bool fromEntry, bool lit) {
    if (p0 >= p1) return;
    const int half = band / 2;
    if (fromEntry) {
      const int split = std::min(p1, half + 1);
      Span(start, p0, split, p0, +1, band, lit, true);
      Span(start, std::max(p0, split), p1, std::max(p0, split), +1, band, lit, false);
    } else {
      const int split = std::max(p0, len - 1 - half);
      Span(start, split, p1, len - 1 - split, -1, band, lit, true);
      Span(start, p0, std::min(p1, split), len - 1 - p0, -1, band, lit, false);
    }
  }

  // Positions p0 .. p1 - 1 of the chord from sample start, all in one part
  // of the band; v is the depth at p0 and moves by dir per position.
  void Span(size_t start, int p0, int p1, int v, int dir, int band, bool lit, bool firstPart) {
    size_t m0 = start + size_t(p0), m1 = start + size_t(std::max(p0, p1));
    if (m0 < first_) v += dir * int(first_ - m0), m0 = first_;
    m1 = std::min(m1, last_);
    if (m0 >= m1) return;
    const TBandLight& light = Light(band);
    const TTarget t{light.factor.data(), light.light.data(), v, dir, band, lit, firstPart};
    const bool background = firstPart ? p_.part1ShowsBackground : p_.part2ShowsBackground;
    if (!background)
      lit ? ShadeOwnTimes<true>(m0, m1, t) : ShadeOwnTimes<false>(m0, m1, t);
    else if (p_.backgroundTextured && !s_.textureRows.empty())
      ShadeFrom<kTexture>(m0, m1, t);
    else
      ShadeFrom<kColour>(m0, m1, t);
  }

  uint8_t* Pixel(size_t m) const { return s_.text + (s_.textBase[m] + textShift_); }

  // The pixel's own bytes, shaded times_ times in a row.
  template <bool kLit>
  void ShadeOwnPixel(uint8_t* px, int v, const TTarget& t) const {
    uint8_t value[3] = {px[0], px[1], px[2]};
    if (exactOnly_ || !ShadeBytes(value, t.factor[v], kLit ? t.light[v] : 0.0f, times_))
      Exact(value, v, t, times_);
    px[0] = value[0], px[1] = value[1], px[2] = value[2];
  }

  // Lines are mostly repeated three times (steps along one axis), or once
  // or twice (diagonal steps).
  template <bool kLit>
  void ShadeOwnTimes(size_t m0, size_t m1, const TTarget& t) const {
    switch (times_) {
      case 1:
        return ShadeOwn<kLit, 1>(m0, m1, t);
      case 2:
        return ShadeOwn<kLit, 2>(m0, m1, t);
      case 3:
        return ShadeOwn<kLit, 3>(m0, m1, t);
      default:
        return ShadeOwn<kLit, 0>(m0, m1, t);
    }
  }

  template <bool kLit, int kTimes>
  void ShadeOwn(size_t m0, size_t m1, const TTarget& t) const {
    size_t m = m0;
    int v = t.v;
#if defined(__SSE2__)
    // Four pixels at a time, a lane each.
    for (; !exactOnly_ && m + 4 <= m1; m += 4, v += 4 * t.dir) {
      uint8_t* px[4] = {Pixel(m), Pixel(m + 1), Pixel(m + 2), Pixel(m + 3)};
      const int low = t.dir > 0 ? v : v - 3;
      __m128 factor = _mm_loadu_ps(t.factor + low);
      __m128 add = kLit ? _mm_loadu_ps(t.light + low) : _mm_setzero_ps();
      if (t.dir < 0) {
        factor = _mm_shuffle_ps(factor, factor, _MM_SHUFFLE(0, 1, 2, 3));
        add = _mm_shuffle_ps(add, add, _MM_SHUFFLE(0, 1, 2, 3));
      }
      const auto lane = [&](int k) {
        return _mm_cvtepi32_ps(_mm_setr_epi32(px[0][k], px[1][k], px[2][k], px[3][k]));
      };
      __m128 worst = _mm_setzero_ps();
      const __m128i b = _mm_cvttps_epi32(ShadeLanes<kTimes>(lane(0), factor, add, times_, worst));
      const __m128i g = _mm_cvttps_epi32(ShadeLanes<kTimes>(lane(1), factor, add, times_, worst));
      const __m128i r = _mm_cvttps_epi32(ShadeLanes<kTimes>(lane(2), factor, add, times_, worst));
      if (_mm_movemask_ps(_mm_cmpnlt_ps(worst, _mm_set1_ps(0.5f - kMargin)))) {
        for (int k = 0; k < 4; ++k) ShadeOwnPixel<kLit>(px[k], v + k * t.dir, t);
        continue;
      }
      alignas(16) uint8_t out[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(out),
                      _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_packs_epi32(r, r)));
      for (int k = 0; k < 4; ++k) px[k][0] = out[k], px[k][1] = out[4 + k], px[k][2] = out[8 + k];
    }
#endif
    for (; m < m1; ++m, v += t.dir) ShadeOwnPixel<kLit>(Pixel(m), v, t);
  }

  // The background's bytes: every repeat writes the same value.
  template <TSource kSource>
  void ShadeFrom(size_t m0, size_t m1, const TTarget& t) const {
    const uint8_t colour[3] = {p_.blue, p_.green, p_.red};
    int v = t.v;
    for (size_t m = m0; m < m1; ++m, v += t.dir) {
      const uint8_t* source = colour;
      if (kSource == kTexture) {
        const int x = s_.xs[m] + ox_, y = s_.ys[m] + oy_;
        source = s_.textureRows[size_t(y % s_.repeatY)] + 3 * (x % s_.repeatX);
      }
      uint8_t value[3] = {source[0], source[1], source[2]};
      if (exactOnly_ || !ShadeBytes(value, t.factor[v], t.lit ? t.light[v] : 0.0f, 1)) Exact(value, v, t, 1);
      uint8_t* px = Pixel(m);
      px[0] = value[0], px[1] = value[1], px[2] = value[2];
    }
  }

  // The arithmetic as written, in extended precision, for results near a
  // rounding boundary.
  void Exact(uint8_t value[3], int v, const TTarget& t, int times) const {
    const long double light =
        BevelLight(t.firstPart ? p_.profile1 : p_.profile2, t.firstPart, v, t.band, p_.lightFactor);
    const long double factor = 1 - light / 255;
    const long double add = t.lit ? light : 0;
    for (int i = 0; i < times; ++i)
      for (int k = 0; k < 3; ++k) value[k] = RoundToByte(value[k] * factor + add);
  }

  const TSweep& s_;
  const TBevelParams& p_;
  const int32_t xlo_, xhi_;
  bool exactOnly_ = false;
  std::vector<int> bandOfLength_;
  std::vector<TBandLight> light_;
  // The line being shaded and the stretch of its samples in this worker's columns.
  int32_t ox_ = 0, oy_ = 0;
  int times_ = 1;
  int64_t cellShift_ = 0, textShift_ = 0;
  size_t first_ = 0, last_ = 0;
};

// Columns split into parts of about equal work.
std::vector<int32_t> ColumnSplit(const std::vector<int64_t>& work, int parts) {
  int64_t total = 0;
  for (const int64_t c : work) total += c;
  std::vector<int32_t> starts{0};
  int64_t sum = 0;
  for (size_t x = 0; x + 1 < work.size() && int(starts.size()) < parts; ++x) {
    sum += work[x];
    if (sum * parts >= total * int64_t(starts.size())) starts.push_back(int32_t(x + 1));
  }
  starts.push_back(int32_t(work.size()));
  return starts;
}

// The passes over textDib, with the letters made by makeLetters(): once, or
// before every pass when `eachPass` (a shape read from the picture itself).
template <class MakeLetters>
void RunPasses(const TDib& textDib, const TDib& bkTexture, const std::vector<TBevelParams>& passes,
               bool eachPass, MakeLetters makeLetters) {
  std::optional<TLetters> letters;
  for (const TBevelParams& params : passes) {
    if (!std::isfinite(params.angle) || std::isnan(params.lightFactor)) continue;

    // The texture is read as 24-bit pixels; other depths are converted once
    // per pass, and a missing texture leaves the background colour.
    TDibOwner converted;
    const TDib* texture = nullptr;
    if (params.backgroundTextured && (params.part1ShowsBackground || params.part2ShowsBackground)) {
      if (DibIs24Bit(bkTexture)) {
        texture = &bkTexture;
      } else if (bkTexture.Bits && bkTexture.Info) {
        converted.reset(DibTo24(bkTexture));
        if (converted) texture = &*converted;
      }
    }

    if (!letters || eachPass) makeLetters(letters);
    const TSweepPaths paths = SweepPaths(DibWidth(textDib), DibHeight(textDib), params.angle);
    const TSweep sweep(*letters, textDib, texture, params, paths);
    // Each worker takes a stretch of columns and runs every scan line over
    // it; a part is worth its cost when it has some 32 pixels per line.
    const int64_t cells = int64_t(sweep.w) * sweep.h;
    const int64_t parts = std::clamp<int64_t>(cells / LeastPart(32 * int64_t(sweep.lines.size())), 1,
                                              std::min(ParallelParts(), sweep.w));
    const std::vector<int32_t> starts = ColumnSplit(letters->ColumnWork(), int(parts));
    ParallelFor(int(starts.size()) - 1, [&](int i) {
      TBevelWorker worker(sweep, starts[size_t(i)], starts[size_t(i) + 1] - 1);
      worker.Run();
    });
  }
}

}  // namespace

void BevelPasses(const TDib& textDib, const TDib& maskDib, const TDib& bkTexture,
                 const std::vector<TBevelParams>& passes) {
  if (!DibIs24Bit(textDib) || !DibIs24Bit(maskDib)) return;
  if (DibWidth(maskDib) != DibWidth(textDib) || DibHeight(maskDib) != DibHeight(textDib)) return;
  // A mask that is the picture itself changes with every pass.
  RunPasses(textDib, bkTexture, passes, maskDib.Bits == textDib.Bits,
            [&maskDib](std::optional<TLetters>& letters) { letters.emplace(maskDib); });
}

void BevelPasses(const TDib& textDib, const TInkPlane& shape, const TDib& bkTexture,
                 const std::vector<TBevelParams>& passes) {
  if (!DibIs24Bit(textDib) || !shape.bits) return;
  if (shape.width != DibWidth(textDib) || shape.height != DibHeight(textDib)) return;
  RunPasses(textDib, bkTexture, passes, false,
            [&shape](std::optional<TLetters>& letters) { letters.emplace(shape); });
}

void BevelPass(const TDib& textDib, const TDib& maskDib, const TDib& bkTexture, const TBevelParams& params) {
  BevelPasses(textDib, maskDib, bkTexture, {params});
}
