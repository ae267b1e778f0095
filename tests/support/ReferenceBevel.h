// The 3D border pass exactly as the algorithm reads: every sample of every
// scan line of the rotated square, a full chord table per line, then the
// shading. Slow on purpose (about 3 x side^2 samples, most outside the
// picture); the real pass must give the same bytes. Reads 24-bit textures only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "deform/Lines.h"
#include "effects/Bevel.h"

// Shades the bevel border onto the letters of `text`, writing its pixels in place, and leaves
// `mask` and `texture` unchanged. A square of half-side `o` is rotated by `p.angle` about the
// picture centre. One edge of it, from `c0` to `c1`, supplies the offsets, and the edge from `c0`
// to `c3` is the scan line that is shifted by each offset. For each shifted line, `processLine`
// first records, for every sample, the length of its run of letter or empty samples and its
// position in that run. It then lights the letter samples within `band` of one end of their run
// and darkens those within `band` of the other end.
inline void ReferenceBevelPass(const TDib& text, const TDib& mask, const TDib& texture,
                               const TBevelParams& p) {
  const int W = DibWidth(text), H = DibHeight(text);
  // The integer diagonal, for example 5 for W=3 and H=4, so the rotated square covers the picture
  // at any angle.
  const int32_t o = int32_t(std::sqrt(static_cast<long double>(int64_t(W) * W + int64_t(H) * H)));
  const long double theta = static_cast<long double>(p.angle) * 3.141592653589793238462643383279502884L / 180;
  const long double c = std::cos(theta), s = std::sin(theta);
  auto rot = [&](int32_t x, int32_t y) {
    return TPoint{W / 2 + int32_t(std::nearbyint(x * c - y * s)),
                  H / 2 + int32_t(std::nearbyint(x * s + y * c))};
  };
  const TPoint c0 = rot(-o, -o), c1 = rot(o, -o), c3 = rot(-o, o);
  TLine offsetPath, scanPath;
  offsetPath.AddPoint(c0.X, c0.Y);
  offsetPath.AddPoint(c1.X, c1.Y);
  offsetPath.Rasterize();
  scanPath.AddPoint(c0.X, c0.Y);
  scanPath.AddPoint(c3.X, c3.Y);
  scanPath.Rasterize();
  const std::vector<TPoint>& scan = scanPath.Samples();
  const int n = scanPath.SampleCount();

  const bool hasTexture = texture.Bits && DibBitCount(texture) == 24 && DibWidth(texture) > 0;
  // At least 1, so the modulo below never divides by zero; a texture 4 wide gives rx=3, so it
  // repeats columns 0 to 2 only.
  const int rx = hasTexture ? std::max(DibWidth(texture) - 1, 1) : 1;
  const int ry = hasTexture ? std::max(DibHeight(texture) - 1, 1) : 1;

  auto inside = [&](int x, int y) { return 0 <= x && x <= W - 1 && 0 <= y && y <= H - 1; };
  auto isLetter = [&](int x, int y) { return DibLine(mask, y)[3 * x] != 255; };
  std::vector<std::pair<int, int>> chord(static_cast<size_t>(n));

  auto processLine = [&](int ox, int oy) {
    // Samples whose run is never closed keep {1,0}, a run of length one.
    std::fill(chord.begin(), chord.end(), std::make_pair(1, 0));
    int N = 0, S = -1;  // -1: none, 0: empty, 1: letter
    for (int m = 0; m < n; ++m) {
      const int x = scan[size_t(m)].X + ox, y = scan[size_t(m)].Y + oy;
      // Leaving the picture drops the run counted so far, so its samples keep the default entry.
      if (!inside(x, y)) {
        N = 0;
        continue;
      }
      const int state = isLetter(x, y) ? 1 : 0;
      if (state == S) {
        ++N;
      } else {
        // A change of state closes the previous run; a letter run of 3 closed at m=5 sets entries
        // 2 to 4 to {3,0}, {3,1}, {3,2}.
        if (N > 0)
          for (int i = 0; i < N; ++i) chord[size_t(m - N + i)] = {N, i};
        N = 1;
      }
      S = state;
    }
    for (int m = 0; m < n; ++m) {
      const int x = scan[size_t(m)].X + ox, y = scan[size_t(m)].Y + oy;
      if (!inside(x, y) || !isLetter(x, y)) continue;
      const int len = chord[size_t(m)].first, pos = chord[size_t(m)].second;
      const int band =
          p.fixedWidth ? int(15.0L * p.widthFactor) : int(static_cast<long double>(len) * p.widthFactor);
      const int pp = p.inverse ? len - 1 - pos : pos;
      int v;
      bool lit;
      // With len=10 and band=3, positions 0 to 2 are lit with v=pos, 7 to 9 are darkened with
      // v=9-pos, and 3 to 6 are left alone.
      if (pp < band) {
        v = pp, lit = true;
      } else if (len - 1 - pp < band) {
        v = len - 1 - pp, lit = false;
      } else {
        continue;
      }
      // The half of the band nearer the run's end picks profile1 and part1ShowsBackground; the
      // inner half picks the second set.
      const bool first = v <= band / 2;
      const int profile = first ? p.profile1 : p.profile2;
      long double L = 0;
      if (profile == 1) L = 196 / p.lightFactor;
      if (profile == 2) L = static_cast<long double>((band - v) * 255) / band / p.lightFactor;
      if (profile == 3)
        L = static_cast<long double>((first ? v + band / 2 : v - band / 2) * 255) / band / p.lightFactor;
      // Keeps F at zero or above; any other profile value leaves L=0 and F=1, so the byte only
      // gets rounded.
      if (L > 255) L = 255;
      const long double F = 1 - L / 255;
      uint8_t* px = DibLine(text, y) + 3 * x;
      const bool background = first ? p.part1ShowsBackground : p.part2ShowsBackground;
      for (int b = 0; b < 3; ++b) {
        int src = px[b];
        if (background && p.backgroundTextured && hasTexture)
          src = DibLine(texture, y % ry)[3 * (x % rx) + b];
        else if (background)
          src = b == 0 ? p.blue : b == 1 ? p.green : p.red;
        // With src=100 and L=51, F=0.8, so a lit byte becomes 131 and a dark one 80.
        px[b] = uint8_t(lit ? std::nearbyint(src * F + L) : std::nearbyint(src * F));
      }
    }
  };

  // Besides the new offset, each step also runs the two lines that mix it with the previous
  // offset, so a diagonal step leaves no unscanned gap; a pixel met by several lines is shaded
  // once per line.
  int pdx = 0, pdy = 0;
  for (int k = 0; k < offsetPath.SampleCount(); ++k) {
    const int dx = offsetPath.GetSample(k).X - offsetPath.GetSample(0).X;
    const int dy = offsetPath.GetSample(k).Y - offsetPath.GetSample(0).Y;
    processLine(pdx, dy);
    processLine(dx, pdy);
    processLine(dx, dy);
    pdx = dx, pdy = dy;
  }
}
