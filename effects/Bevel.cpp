#include "effects/Bevel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "deform/Lines.h"
#include "image/DibImage.h"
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

// Indices [first, last) of a monotone sequence whose values lie in lo .. hi.
// A rasterised segment moves monotonically along each axis, so this is one
// contiguous stretch.
std::pair<size_t, size_t> StretchWithin(const std::vector<int32_t>& values, int32_t lo, int32_t hi) {
  if (values.empty() || lo > hi) return {0, 0};
  if (values.front() <= values.back()) {
    const auto first = std::lower_bound(values.begin(), values.end(), lo);
    const auto last = std::upper_bound(first, values.end(), hi);
    return {size_t(first - values.begin()), size_t(last - values.begin())};
  }
  const auto first = std::lower_bound(values.begin(), values.end(), hi, std::greater<>());
  const auto last = std::upper_bound(first, values.end(), lo, std::greater<>());
  return {size_t(first - values.begin()), size_t(last - values.begin())};
}

bool Is24BitPicture(const TDib& dib) {
  return dib.Bits && dib.Info && DibBitCount(dib) == 24 && DibWidth(dib) > 0 && DibHeight(dib) > 0;
}

// Shades the letter pixels of the scan lines; holds everything a pixel needs.
class TBevelShader {
 public:
  TBevelShader(const TDib& text, const TDib& mask, const TDib* texture, const TBevelParams& params)
      : p_(params), w_(DibWidth(text)), h_(DibHeight(text)), text_(text) {
    // One byte per pixel: a scan line across the rows touches a third of the
    // memory it would in the 24-bit mask.
    letters_.resize(size_t(w_) * size_t(h_));
    for (int y = 0; y < h_; ++y) {
      const uint8_t* row = DibLine(mask, y);
      uint8_t* cells = letters_.data() + size_t(y) * size_t(w_);
      for (int x = 0; x < w_; ++x) cells[x] = row[3 * x] != 255;
    }
    if (texture) {
      // The band repeats the texture every Wt - 1 columns and Ht - 1 rows; a
      // texture one pixel wide or high repeats its first column or row.
      repeatX_ = std::max(DibWidth(*texture) - 1, 1);
      repeatY_ = std::max(DibHeight(*texture) - 1, 1);
      textureRows_.resize(size_t(repeatY_));
      for (int y = 0; y < repeatY_; ++y) textureRows_[size_t(y)] = DibLine(*texture, y);
    }
  }

  // The scan path, and for each sample where its cell and its text pixel lie
  // relative to a line's offset.
  void SetScanPath(const std::vector<TPoint>& scan) {
    const size_t n = scan.size();
    xs_.resize(n), ys_.resize(n), cellBase_.resize(n), textBase_.resize(n);
    for (size_t m = 0; m < n; ++m) {
      xs_[m] = scan[m].X, ys_[m] = scan[m].Y;
      cellBase_[m] = int64_t(scan[m].Y) * w_ + scan[m].X;
      textBase_[m] = 3 * int64_t(scan[m].X) - int64_t(scan[m].Y) * text_.RowBytes;
    }
  }

  // One scan line: the scan path shifted by (ox, oy). Only its stretch inside
  // the picture is walked; outside samples neither start nor record a chord.
  void ShadeLine(int32_t ox, int32_t oy) {
    const auto inX = StretchWithin(xs_, -ox, w_ - 1 - ox);
    const auto inY = StretchWithin(ys_, -oy, h_ - 1 - oy);
    const size_t a = std::max(inX.first, inY.first), b = std::min(inX.second, inY.second);
    if (a >= b) return;
    ox_ = ox, oy_ = oy;
    // Offsets rather than shifted pointers: a shifted base may lie outside the
    // picture even though every sample in the stretch is inside.
    const uint8_t* cells = letters_.data();
    const int64_t cellShift = int64_t(oy) * w_ + ox;
    textShift_ = int64_t(h_ - 1 - oy) * text_.RowBytes + 3 * int64_t(ox);
    size_t m = a;
    while (m < b) {
      const size_t start = m;
      const uint8_t letter = cells[cellBase_[m] + cellShift];
      while (++m < b && cells[cellBase_[m] + cellShift] == letter) {
      }
      if (!letter) continue;
      if (m < b) {
        ShadeChord(start, int(m - start));
      } else {
        // The chord runs into the picture's edge and is not recorded: each of
        // its pixels counts as a chord of one.
        for (size_t i = start; i < m; ++i) ShadeChord(i, 1);
      }
    }
  }

 private:
  struct TLight {
    long double light;   // L
    long double factor;  // F = 1 - L / 255
  };

  // Light and factor for depths 0 .. count - 1 of a band; bands up to
  // kCachedBands are computed once per pass.
  const TLight* Lights(int band, int count) {
    static constexpr int kCachedBands = 1024;
    std::vector<TLight>* table = &scratch_;
    if (band < kCachedBands) {
      if (cache_.size() <= size_t(band)) cache_.resize(size_t(band) + 1);
      table = &cache_[size_t(band)];
      count = band;
    } else {
      scratch_.clear();
    }
    for (int v = int(table->size()); v < count; ++v) {
      const bool first = BevelFirstPart(v, band);
      const long double light = BevelLight(first ? p_.profile1 : p_.profile2, first, v, band, p_.lightFactor);
      table->push_back({light, 1 - light / 255});
    }
    return table->data();
  }

  // The letter pixels of a chord of len samples starting at sample start.
  void ShadeChord(size_t start, int len) {
    const int band = BevelBandWidth(len, p_.widthFactor, p_.fixedWidth);
    if (band <= 0) return;
    const TLight* lights = Lights(band, std::min(band, len));
    for (int pos = 0; pos < len; ++pos) {
      const int p = p_.inverse ? len - 1 - pos : pos;
      bool lit;
      int v;
      if (p < band) {
        lit = true, v = p;
      } else if (len - 1 - p < band) {
        lit = false, v = len - 1 - p;
      } else {
        continue;  // between the bands: unchanged
      }
      ShadePixel(start + size_t(pos), lit, v, band, lights[v]);
    }
  }

  void ShadePixel(size_t m, bool lit, int v, int band, const TLight& l) {
    uint8_t* px = text_.Bits + (textBase_[m] + textShift_);
    const uint8_t* source = px;
    uint8_t colour[3];
    if (BevelFirstPart(v, band) ? p_.part1ShowsBackground : p_.part2ShowsBackground) {
      if (p_.backgroundTextured && !textureRows_.empty()) {
        const int x = xs_[m] + ox_, y = ys_[m] + oy_;
        source = textureRows_[size_t(y % repeatY_)] + 3 * (x % repeatX_);
      } else {
        colour[0] = p_.blue, colour[1] = p_.green, colour[2] = p_.red;
        source = colour;
      }
    }
    const long double add = lit ? l.light : 0;
    for (int i = 0; i < 3; ++i) px[i] = RoundToByte(source[i] * l.factor + add);
  }

  const TBevelParams& p_;
  const int w_, h_;
  const TDib& text_;
  std::vector<uint8_t> letters_;  // 1 for a letter pixel, rows from the top
  std::vector<const uint8_t*> textureRows_;
  int repeatX_ = 1, repeatY_ = 1;
  std::vector<int32_t> xs_, ys_;
  std::vector<int64_t> cellBase_, textBase_;
  std::vector<std::vector<TLight>> cache_;
  std::vector<TLight> scratch_;
  // The line being shaded.
  int32_t ox_ = 0, oy_ = 0;
  int64_t textShift_ = 0;
};

}  // namespace

void BevelPass(const TDib& textDib, const TDib& maskDib, const TDib& bkTexture, const TBevelParams& params) {
  if (!Is24BitPicture(textDib) || !Is24BitPicture(maskDib)) return;
  if (DibWidth(maskDib) != DibWidth(textDib) || DibHeight(maskDib) != DibHeight(textDib)) return;
  if (!std::isfinite(params.angle) || std::isnan(params.lightFactor)) return;

  // The texture is read as 24-bit pixels; other depths are converted once per
  // pass, and a missing texture leaves the background colour.
  TDibOwner converted;
  const TDib* texture = nullptr;
  if (params.backgroundTextured && (params.part1ShowsBackground || params.part2ShowsBackground)) {
    if (Is24BitPicture(bkTexture)) {
      texture = &bkTexture;
    } else if (bkTexture.Bits && bkTexture.Info) {
      converted.reset(DibTo24(bkTexture));
      if (converted) texture = &*converted;
    }
  }

  const TSweepPaths paths = SweepPaths(DibWidth(textDib), DibHeight(textDib), params.angle);
  TBevelShader shader(textDib, maskDib, texture, params);
  shader.SetScanPath(paths.scan);

  // Three lines per step of the offset path: where it steps diagonally the
  // first two fill the gap between neighbouring lines. Repeated lines shade again.
  const TPoint origin = paths.offset.front();
  int32_t pdx = 0, pdy = 0;
  for (const TPoint& step : paths.offset) {
    const int32_t dx = step.X - origin.X, dy = step.Y - origin.Y;
    shader.ShadeLine(pdx, dy);
    shader.ShadeLine(dx, pdy);
    shader.ShadeLine(dx, dy);
    pdx = dx, pdy = dy;
  }
}
