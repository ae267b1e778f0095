#include "effects/Bevel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "deform/Lines.h"
#include "image/Rastiq.h"

int BevelBandWidth(int len, double widthFactor, bool fixedWidth) {
  // Extended precision keeps the product exact, so a width like 35 % does not
  // round a chord of 20 up to a band of 7.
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

// A 24-bit copy of a texture of 1, 4, 8 or 32 bits, read through its colour
// table; empty for any other depth or when memory runs out.
TDibOwner TextureTo24(const TDib& source) {
  const int bits = DibBitCount(source);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 32) return {};
  const int w = DibWidth(source), h = DibHeight(source);
  TDib copy;
  newdib(copy, w, h, 24, nullptr, 0);
  TDibOwner owner(copy);
  if (!owner) return {};
  const TRgbQuad* table = DibColors(source);
  const uint32_t tableSize = bits <= 8 ? uint32_t(std::max(DibTableSize(source), 0)) : 0;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = copy.Bits + std::ptrdiff_t(y) * copy.RowBytes;
    for (int x = 0; x < w; ++x) {
      const uint32_t value = getpixel(source, x, y);
      uint8_t* px = row + 3 * x;
      if (bits == 32) {
        px[0] = uint8_t(value), px[1] = uint8_t(value >> 8), px[2] = uint8_t(value >> 16);
      } else if (table && value < tableSize) {
        px[0] = table[value].rgbBlue, px[1] = table[value].rgbGreen, px[2] = table[value].rgbRed;
      }  // an index beyond a short table stays black
    }
  }
  return owner;
}

bool Is24BitPicture(const TDib& dib) {
  return dib.Bits && dib.Info && DibBitCount(dib) == 24 && DibWidth(dib) > 0 && DibHeight(dib) > 0;
}

// Shades the letter pixels of the scan lines; holds everything a pixel needs.
class TBevelShader {
 public:
  TBevelShader(const TDib& text, const TDib& mask, const TDib* texture, const TBevelParams& params)
      : p_(params), w_(DibWidth(text)), h_(DibHeight(text)) {
    textRows_.resize(size_t(h_));
    maskRows_.resize(size_t(h_));
    for (int y = 0; y < h_; ++y) {
      textRows_[size_t(y)] = DibLine(text, y);
      maskRows_[size_t(y)] = DibLine(mask, y);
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

  void SetScanPath(const std::vector<TPoint>& scan) {
    xs_.resize(scan.size());
    ys_.resize(scan.size());
    for (size_t m = 0; m < scan.size(); ++m) xs_[m] = scan[m].X, ys_[m] = scan[m].Y;
  }

  // One scan line: the scan path shifted by (ox, oy). Only its stretch inside
  // the picture is walked; outside samples neither start nor record a chord.
  void ShadeLine(int32_t ox, int32_t oy) {
    const auto inX = StretchWithin(xs_, -ox, w_ - 1 - ox);
    const auto inY = StretchWithin(ys_, -oy, h_ - 1 - oy);
    const size_t a = std::max(inX.first, inY.first), b = std::min(inX.second, inY.second);
    size_t m = a;
    while (m < b) {
      const size_t start = m;
      const bool letter = IsLetter(m, ox, oy);
      while (++m < b && IsLetter(m, ox, oy) == letter) {
      }
      if (!letter) continue;
      if (m < b) {
        ShadeChord(start, int(m - start), ox, oy);
      } else {
        // The chord runs into the picture's edge and is not recorded: each of
        // its pixels counts as a chord of one.
        for (size_t i = start; i < m; ++i) ShadeChord(i, 1, ox, oy);
      }
    }
  }

 private:
  bool IsLetter(size_t m, int32_t ox, int32_t oy) const {
    return maskRows_[size_t(ys_[m] + oy)][3 * size_t(xs_[m] + ox)] != 255;
  }

  // The letter pixels of a chord of len samples starting at sample start.
  void ShadeChord(size_t start, int len, int32_t ox, int32_t oy) {
    const int band = BevelBandWidth(len, p_.widthFactor, p_.fixedWidth);
    if (band <= 0) return;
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
      const size_t m = start + size_t(pos);
      ShadePixel(xs_[m] + ox, ys_[m] + oy, lit, v, band);
    }
  }

  void ShadePixel(int x, int y, bool lit, int v, int band) {
    const bool first = BevelFirstPart(v, band);
    const long double light = BevelLight(first ? p_.profile1 : p_.profile2, first, v, band, p_.lightFactor);
    const long double factor = 1 - light / 255;
    const long double add = lit ? light : 0;
    uint8_t* px = textRows_[size_t(y)] + 3 * x;
    const uint8_t* source = px;
    uint8_t colour[3];
    if (first ? p_.part1ShowsBackground : p_.part2ShowsBackground) {
      if (p_.backgroundTextured && !textureRows_.empty()) {
        source = textureRows_[size_t(y % repeatY_)] + 3 * (x % repeatX_);
      } else {
        colour[0] = p_.blue, colour[1] = p_.green, colour[2] = p_.red;
        source = colour;
      }
    }
    for (int i = 0; i < 3; ++i) {
      const long double value = std::nearbyint(source[i] * factor + add);
      px[i] = uint8_t(std::clamp(value, 0.0L, 255.0L));  // only a negative light factor leaves 0 .. 255
    }
  }

  const TBevelParams& p_;
  const int w_, h_;
  std::vector<uint8_t*> textRows_;
  std::vector<const uint8_t*> maskRows_;
  std::vector<const uint8_t*> textureRows_;
  int repeatX_ = 1, repeatY_ = 1;
  std::vector<int32_t> xs_, ys_;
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
      converted = TextureTo24(bkTexture);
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
