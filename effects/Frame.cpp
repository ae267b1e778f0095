#include "effects/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

enum class TBand { None, Left, Right, Top, Bottom };

// Target colour (blue, green, red) and the percentage of the old pixel kept.
struct TTone {
  int c[3];
  int g;
};

struct TFrame {
  int w, h, e;
  int mx, my;                // last column and row
  int half;                  // where the corner folds meet: min(w, h - 1) div 2
  bool mitre;                // style 1: light and dark bands meet on a blended diagonal
  std::vector<TTone> light;  // top and left bands, by distance from the edge
  std::vector<TTone> dark;   // bottom and right bands

  bool InLeft(int x) const { return x <= e; }
  bool InRight(int x) const { return mx - x <= e; }
  bool InTop(int y) const { return y <= e; }
  bool InBottom(int y) const { return my - y <= e; }
};

bool Drawable(const TDib& result, int e) { return DibIs24Bit(result) && DibHeight(result) >= 2 && e >= 1; }

TFrame MakeFrame(const TDib& result, int e, bool mitre) {
  TFrame f;
  f.w = DibWidth(result);
  f.h = DibHeight(result);
  f.e = e;
  f.mx = f.w - 1;
  f.my = f.h - 1;
  f.half = std::min(f.w, f.h - 1) / 2;
  f.mitre = mitre;
  // No band pixel lies farther from its edge than the picture is long.
  const int positions = std::min(e, std::max(f.mx, f.my)) + 1;
  f.light.resize(size_t(positions));
  f.dark.resize(size_t(positions));
  return f;
}

int Percent(int64_t p) { return int(std::clamp<int64_t>(p, 0, 100)); }

// Band of a pixel in at least one band: corners are split along the diagonal
// between the folded coordinates; a pixel offered a pair it is not in falls
// back to the other pair.
TBand PickBand(const TFrame& f, int x, int y) {
  const int fx = x <= f.mx / 2 ? x : f.mx - x;
  const int fy = y <= f.my / 2 ? y : f.my - y;
  const int dx = std::abs(fx - f.half);
  const int dy = std::abs(fy - f.half);
  const bool l = f.InLeft(x), r = f.InRight(x), t = f.InTop(y), b = f.InBottom(y);
  if (dy > dx) {
    if (t) return TBand::Top;
    if (b) return TBand::Bottom;
    return l ? TBand::Left : TBand::Right;
  }
  if (l) return TBand::Left;
  if (r) return TBand::Right;
  return t ? TBand::Top : TBand::Bottom;
}

// Tones hold no negative values, so unsigned arithmetic gives the same
// quotients with cheaper division.
inline void Blend(uint8_t* p, const TTone& t) {
  const unsigned keep = unsigned(t.g), take = 100u - keep;
  p[0] = uint8_t((take * unsigned(t.c[0]) + keep * p[0]) / 100u);
  p[1] = uint8_t((take * unsigned(t.c[1]) + keep * p[1]) / 100u);
  p[2] = uint8_t((take * unsigned(t.c[2]) + keep * p[2]) / 100u);
}

// A long run of pixels with one tone (the inner part of a top or bottom band
// row) looks every byte up in a table of its channel.
void BlendRun(uint8_t* p, int pixels, const TTone& t) {
  if (pixels < 256) {
    for (int x = 0; x < pixels; ++x) Blend(p + 3 * x, t);
    return;
  }
  const unsigned keep = unsigned(t.g), take = 100u - keep;
  uint8_t table[3][256];
  for (int k = 0; k < 3; ++k)
    for (unsigned v = 0; v < 256; ++v) table[k][v] = uint8_t((take * unsigned(t.c[k]) + keep * v) / 100u);
  for (int x = 0; x < pixels; ++x, p += 3) {
    p[0] = table[0][p[0]];
    p[1] = table[1][p[1]];
    p[2] = table[2][p[2]];
  }
}

TTone Mean(const TTone& a, const TTone& b) {
  return TTone{{(a.c[0] + b.c[0]) / 2, (a.c[1] + b.c[1]) / 2, (a.c[2] + b.c[2]) / 2}, a.g};
}

// A pixel in a corner region, where two bands may claim it.
TTone CornerTone(const TFrame& f, int x, int y) {
  if (f.mitre) {
    const int fx = x <= f.mx / 2 ? x : f.mx - x;
    const int fy = y <= f.my / 2 ? y : f.my - y;
    if (std::abs(fx - f.half) == std::abs(fy - f.half) &&
        ((x > f.half && y < f.half) || (y > f.half && x < f.half))) {
      // Only a pixel inside both bands it mixes is a mitre pixel; in a picture
      // taller than wide the diagonal also crosses the side bands far from
      // any corner, and blending there would cut the band.
      if (f.InLeft(x)) {
        if (f.InBottom(y)) return Mean(f.light[size_t(x)], f.dark[size_t(f.my - y)]);
      } else if (f.InRight(x) && f.InTop(y)) {
        return Mean(f.dark[size_t(f.mx - x)], f.light[size_t(y)]);
      }
    }
  }
  switch (PickBand(f, x, y)) {
    case TBand::Left:
      return f.light[size_t(x)];
    case TBand::Right:
      return f.dark[size_t(f.mx - x)];
    case TBand::Top:
      return f.light[size_t(y)];
    default:
      return f.dark[size_t(f.my - y)];
  }
}

// Visits every band pixel once. Away from the corners the band of a pixel is
// plain: the side bands in the rows between top and bottom band, the row's own
// band between the side bands.
void Draw(const TDib& result, const TFrame& f) {
  const int leftEnd = std::min(f.e, f.mx);                   // last column of the left band
  const int rightStart = std::max(leftEnd + 1, f.mx - f.e);  // first right-band column not in the left band
  for (int y = 0; y <= f.my; ++y) {
    uint8_t* row = DibLine(result, y);
    const bool top = f.InTop(y), bottom = f.InBottom(y);
    if (!top && !bottom) {
      for (int x = 0; x <= leftEnd; ++x) Blend(row + 3 * x, f.light[size_t(x)]);
      for (int x = rightStart; x <= f.mx; ++x) Blend(row + 3 * x, f.dark[size_t(f.mx - x)]);
      continue;
    }
    for (int x = 0; x <= leftEnd; ++x) Blend(row + 3 * x, CornerTone(f, x, y));
    const TTone& own = top ? f.light[size_t(y)] : f.dark[size_t(f.my - y)];
    BlendRun(row + 3 * (leftEnd + 1), rightStart - leftEnd - 1, own);
    for (int x = rightStart; x <= f.mx; ++x) Blend(row + 3 * x, CornerTone(f, x, y));
  }
}

// Styles 2 to 4: white and black bands; `percent` gives the part of the
// picture kept at a distance from the edge.
template <typename PercentFn>
void DrawWhiteBlack(const TDib& result, int e, PercentFn percent) {
  if (!Drawable(result, e)) return;
  TFrame f = MakeFrame(result, e, false);
  for (size_t pos = 0; pos < f.light.size(); ++pos) {
    const int g = Percent(percent(int64_t(pos)));
    f.light[pos] = TTone{{255, 255, 255}, g};
    f.dark[pos] = TTone{{0, 0, 0}, g};
  }
  Draw(result, f);
}

}  // namespace

int FrameBandWidth(int width, int height, int frameWidth) {
  const double percent = std::clamp(frameWidth, ranges::FrameWidth.min, ranges::FrameWidth.max);
  return int(std::min(std::trunc(width * percent / 200.0), std::trunc(height * percent / 200.0)));
}

void Buttonize(const TDib& result, int e, TColor colour) {
  if (!Drawable(result, e)) return;
  TFrame f = MakeFrame(result, e, true);
  const TRgb rgb = SplitColor(colour);
  const int64_t c[3] = {rgb.blue, rgb.green, rgb.red};
  const int64_t e2 = 2 * int64_t(e);
  for (size_t i = 0; i < f.light.size(); ++i) {
    const int64_t pos = int64_t(i);
    const int g = Percent(pos * 100 / e);
    for (int k = 0; k < 3; ++k) {
      // From half the colour at the edge to the full colour inside (light),
      // and from black to half the colour (dark).
      f.light[i].c[k] = int(c[k] - (e - pos) * c[k] / e2);
      f.dark[i].c[k] = int(c[k] - (e2 - pos) * c[k] / e2);
    }
    f.light[i].g = g;
    f.dark[i].g = g;
  }
  Draw(result, f);
}

void Buttonize1(const TDib& result, int e) {
  DrawWhiteBlack(result, e, [e](int64_t pos) { return pos * 100 / e; });
}

void Buttonize2(const TDib& result, int e) {
  DrawWhiteBlack(result, e, [e](int64_t pos) { return (e - pos) * 100 / e; });
}

void Buttonize3(const TDib& result, int e, int strength) {
  DrawWhiteBlack(result, e, [strength](int64_t) { return int64_t(strength); });
}

void RenderBorder(const TDib& result, const TFrameSettings& frame) {
  if (!result.Bits || !result.Info) return;
  const int e = FrameBandWidth(DibWidth(result), DibHeight(result), frame.width);
  switch (frame.style) {
    case TFrameStyle::Coloured:
      Buttonize(result, e, frame.colour);
      break;
    case TFrameStyle::Raised:
      Buttonize1(result, e);
      break;
    case TFrameStyle::Rim:
      Buttonize2(result, e);
      break;
    case TFrameStyle::Flat: {
      const int height = std::clamp(frame.height, ranges::FrameHeight.min, ranges::FrameHeight.max);
      Buttonize3(result, e, 100 - height);
      break;
    }
    case TFrameStyle::None:
      break;
  }
}
