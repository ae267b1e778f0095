#include "render/TextLayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QImage>

#include "deform/Contour.h"
#include "effects/Shadow.h"
#include "image/DibImage.h"
#include "image/Parallel.h"

namespace {

TDibOwner NewDib24(int width, int height, TDibFill fill = TDibFill::Zero) {
  TDib d;
  newdib(d, width, height, 24, nullptr, 0, fill);
  return TDibOwner(d);
}

size_t DibBytes(const TDib& d) { return size_t(d.Info->biSizeImage); }

// Whole-picture byte loops run in stretches side by side; stretches start on
// 64-byte boundaries, so no two share a cache line.
template <class Fn>
void InStretches(size_t n, Fn fn) {
  constexpr int64_t kLine = 64, kMinLines = 4096;
  ParallelRanges(int64_t((n + kLine - 1) / kLine), kMinLines, [&](int64_t first, int64_t last) {
    fn(size_t(first * kLine), std::min(n, size_t(last * kLine)));
  });
}

void FillWhite(const TDib& d) {
  InStretches(DibBytes(d), [&](size_t a, size_t b) { std::memset(d.Bits + a, 255, b - a); });
}

void CopyPixels(const TDib& from, const TDib& to) {
  InStretches(DibBytes(to), [&](size_t a, size_t b) { std::memcpy(to.Bits + a, from.Bits + a, b - a); });
}

// One stretch of ForEachWord.
template <class Op>
void ForEachWordIn(size_t n, uint8_t* dst, const uint8_t* a, const uint8_t* b, Op op) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t d, x, y;
    std::memcpy(&d, dst + i, 8);
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    d = op(d, x, y);
    std::memcpy(dst + i, &d, 8);
  }
  for (; i < n; ++i) dst[i] = uint8_t(op(uint64_t(dst[i]), uint64_t(a[i]), uint64_t(b[i])));
}

// Whole-picture raster operations, eight bytes at a time: all pictures of one
// layer share size and row padding, and the operations are bitwise.
template <class Op>
void ForEachWord(size_t n, uint8_t* dst, const uint8_t* a, const uint8_t* b, Op op) {
  InStretches(n, [&](size_t first, size_t last) {
    ForEachWordIn(last - first, dst + first, a + first, b + first, op);
  });
}

// The text block drawn black on white, aliased, into a picture of the layer's size.
QImage DrawTextMask(const TTextEngine& engine, int width, int height, int x, int y, TAlign align) {
  QImage mask(width, height, QImage::Format_Grayscale8);
  if (mask.isNull()) return mask;
  mask.fill(255);
  engine.Draw(mask, x, y, align);
  return mask;
}

bool IsInk(uchar v) { return v < 128; }

// The bare shape (black letters on white) and the letters inverted (white on
// black) ANDed with one colour: the colour in the letters, black outside.
// Without a colour the letters stay white, for the texture tiles to come.
void ShapeAndLetters(const QImage& mask, const TDib& shape, const TDib& letters, const TRgb* colour) {
  const TRgb white{255, 255, 255};
  const TRgb c = colour ? *colour : white;
  const int w = mask.width(), h = mask.height();
  ParallelRanges(h, 16, [&](int64_t first, int64_t last) {
    for (int y = int(first); y < int(last); ++y) {
      const uchar* in = mask.constScanLine(y);
      uint8_t* s = DibLine(shape, y);
      uint8_t* l = DibLine(letters, y);
      // Most of a layer is empty: set the row empty, then visit the ink.
      // The padding is set as well: these pictures start uncleared.
      const size_t pixels = size_t(3) * size_t(w), padding = size_t(shape.RowBytes) - pixels;
      std::memset(s, 255, pixels);
      std::memset(l, 0, pixels);
      std::memset(s + pixels, 0, padding);
      std::memset(l + pixels, 0, padding);
      for (int x = 0; x < w; ++x) {
        if (!IsInk(in[x])) continue;
        uint8_t* sp = s + 3 * x;
        uint8_t* lp = l + 3 * x;
        sp[0] = sp[1] = sp[2] = 0;
        lp[0] = c.blue, lp[1] = c.green, lp[2] = c.red;
      }
    }
  });
}

// Paints the mask's ink into the picture in one colour, as aliased text in
// that colour would come out.
void PaintInk(const QImage& mask, const TDib& target, TRgb colour) {
  const int w = mask.width(), h = mask.height();
  ParallelRanges(h, 16, [&](int64_t first, int64_t last) {
    for (int y = int(first); y < int(last); ++y) {
      const uchar* in = mask.constScanLine(y);
      uint8_t* out = DibLine(target, y);
      for (int x = 0; x < w; ++x, out += 3)
        if (IsInk(in[x])) out[0] = colour.blue, out[1] = colour.green, out[2] = colour.red;
    }
  });
}

}  // namespace

QString LayerText(const QStringList& lines) {
  QString text = lines.join(QChar(u'\r'));
  return text.isEmpty() ? QStringLiteral(" ") : text;
}

QSize LayerSize(int workWidth, int tw, int th, bool* raised) {
  long long w, h;
  if (th < tw) {
    w = workWidth;
    h = (long long)workWidth * th / tw;
  } else {
    h = workWidth;
    w = th > 0 ? (long long)workWidth * tw / th : workWidth;
  }
  // A zero side would leave no picture to draw into.
  const bool tooSmall = w < 1 || h < 1;
  if (raised) *raised = tooSmall;
  return QSize(int(std::max(w, 1LL)), int(std::max(h, 1LL)));
}

int FitFontHeight(TTextEngine& engine, int availWidth, int availHeight) {
  int height = std::clamp(engine.Height(), -kMaxTextPixelSize, kMaxTextPixelSize);
  QSize measured(0, 0);
  // The cap only stops a font whose lines never grow; real fonts stop far below it.
  while (availWidth >= measured.width() && availHeight >= measured.height() && height > -kMaxTextPixelSize) {
    --height;
    engine.SetHeight(height);
    measured = engine.Measure();
  }
  ++height;
  engine.SetHeight(height);
  return height;
}

TTextLayerGeometry TextLayerGeometry(const TSettings& settings, TTextEngine& engine) {
  TTextLayerGeometry g;
  g.text = LayerText(settings.text.lines);
  g.align = settings.text.align;

  engine.SetHeight(settings.text.fontHeight);
  const QSize block = engine.Measure();
  g.textWidth = block.width();
  g.textHeight = block.height();
  const QSize size = LayerSize(settings.width, g.textWidth, g.textHeight, &g.sizeRaised);
  g.width = size.width();
  g.height = size.height();

  const TShadowSettings& shadow = settings.shadow;
  if (shadow.on && shadow.direction == TShadowDirection::Straight) {
    const int dx = shadow.right, dy = shadow.bottom;
    g.mx = std::abs(dx);
    g.my = std::abs(dy);
    if (dx < 0) g.ox = -dx;
    if (dy < 0) g.oy = -dy;
  }

  g.fittedHeight = FitFontHeight(engine, g.width - g.mx, g.height - g.my);

  g.sx = shadow.right;
  g.sy = shadow.bottom;
  if (g.ox > 0) g.sx = 0;
  if (g.oy > 0) g.sy = 0;
  return g;
}

TTextLayerGeometry TextLayerGeometry(const TSettings& settings) {
  TTextEngine engine(LayerText(settings.text.lines), settings.text);
  return TextLayerGeometry(settings, engine);
}

int ShadowShade(int density) { return int((100 - density) * 255 / 100); }

TTileGrid SurfaceTileGrid(int width, int height, int tileWidth, int tileHeight) {
  TTileGrid grid;
  if (tileWidth <= 0 || tileHeight <= 0) return grid;
  grid.columns = std::max(width, 0) / tileWidth + 2;
  grid.rows = std::max(height, 0) / tileHeight + 2;
  grid.tileWidth = tileWidth;
  grid.tileHeight = tileHeight;
  return grid;
}

void AndSurfaceTiles(const TDib& target, const TDib& tile) {
  const int w = DibWidth(target), h = DibHeight(target);
  const int tw = DibWidth(tile), th = DibHeight(tile);
  const TTileGrid grid = SurfaceTileGrid(w, h, tw, th);
  if (grid.columns == 0 || w <= 0) return;
  // The grid covers the picture and its tiles do not overlap, so every pixel
  // (x, y) is ANDed once, with tile pixel (x mod tw, y mod th): walk the
  // picture line by line instead of tile by tile.
  const std::size_t tileLine = std::size_t(tw) * 3, lineBytes = std::size_t(w) * 3;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = DibLine(tile, y % th);
    uint8_t* out = DibLine(target, y);
    for (std::size_t x0 = 0; x0 < lineBytes; x0 += tileLine) {
      const std::size_t n = std::min(tileLine, lineBytes - x0);
      for (std::size_t b = 0; b < n; ++b) out[x0 + b] &= in[b];
    }
  }
}

TDibOwner SurfaceTexture24(const TDib& texture) {
  // A missing or unreadable texture shows as the chooser's 10 x 10 fallback.
  if (!texture.Bits || DibWidth(texture) <= 0 || DibHeight(texture) <= 0 ||
      !DibDepthValid(DibBitCount(texture)))
    return NewDib24(10, 10);
  return TDibOwner(DibTo24(texture));
}

std::vector<TBevelParams> BevelPassParams(const TSettings& settings) {
  const TBevelSettings& b = settings.bevel;
  TBevelParams common;
  common.widthFactor = b.width / 200.0;
  common.inverse = b.inverse;
  common.fixedWidth = b.fixedWidth;
  const TRgb bk = SplitColor(settings.background.colour);
  common.red = bk.red;
  common.green = bk.green;
  common.blue = bk.blue;
  common.profile1 = int(b.profile1);
  common.profile2 = int(b.profile2);
  common.backgroundTextured = settings.background.textured();
  common.part1ShowsBackground = b.background1;
  common.part2ShowsBackground = b.background2;

  const long double candle = b.candlepower / 100.0L;
  auto pass = [&](double angle, long double light) {
    TBevelParams p = common;
    p.angle = angle;
    p.lightFactor = light;
    return p;
  };
  if (!b.threeRays) return {pass(b.angle, 1 / candle)};
  return {pass(b.angle - 45.0, (30.0L / 7) / candle), pass(b.angle + 45.0, (30.0L / 7) / candle),
          pass(b.angle, 3 / candle)};
}

void RenderText(const TSettings& settings, TPictures& pictures) {
  // Text, size, shadow room and fitted font.
  TTextEngine engine(LayerText(settings.text.lines), settings.text);
  const TTextLayerGeometry g = TextLayerGeometry(settings, engine);
  const int w = g.width, h = g.height;
  const bool textured = settings.letters.textured();

  // All four are written whole before they are read (the layer and its
  // coverage are filled white or copied below; the letters and their shape
  // row by row), so none is cleared first.
  pictures.TextDib = NewDib24(w, h, TDibFill::None);
  pictures.MaskDib = NewDib24(w, h, TDibFill::None);
  TDibOwner letters = NewDib24(w, h, TDibFill::None);
  TDibOwner shape = NewDib24(w, h, TDibFill::None);
  auto fail = [&pictures] {
    // No half-built layer: the pass reports the missing memory.
    pictures.TextDib.reset();
    pictures.MaskDib.reset();
  };
  if (!pictures.TextDib || !pictures.MaskDib || !letters || !shape) return fail();

  // The letters in their surface, black outside. A colour tile covers the
  // whole layer at its first position, so ANDing it is ANDing the colour; a
  // texture is ANDed tile by tile.
  const QImage textMask = DrawTextMask(engine, w, h, g.ox, g.oy, g.align);
  if (textMask.isNull()) return fail();
  if (textured) {
    const TDibOwner tile = SurfaceTexture24(pictures.FontTextureDib);
    if (!tile) return fail();
    ShapeAndLetters(textMask, *shape, *letters, nullptr);
    AndSurfaceTiles(*letters, *tile);
  } else {
    const TRgb colour = SplitColor(settings.letters.colour);
    ShapeAndLetters(textMask, *shape, *letters, &colour);
  }

  // The 3D border lights the letters in TextDib, reading their shape from
  // MaskDib; the result becomes the letters.
  if (settings.bevel.on) {
    CopyPixels(*letters, *pictures.TextDib);
    CopyPixels(*shape, *pictures.MaskDib);
    BevelPasses(*pictures.TextDib, *pictures.MaskDib, pictures.BkTextureDib, BevelPassParams(settings));
    std::swap(letters, pictures.TextDib);
  }

  // The shadow text is the same block at (sx, sy); draw it once for both pictures.
  QImage shadowMask;
  if (settings.shadow.on) {
    shadowMask = DrawTextMask(engine, w, h, g.sx, g.sy, g.align);
    if (shadowMask.isNull()) return fail();
  }
  const size_t bytes = DibBytes(*shape);

  // The coverage, built in MaskDib: the shadow in blue levels, then the
  // (deformed) letters stamped in black: ((255 - C) AND S) XOR S.
  const TDib& coverage = *pictures.MaskDib;
  FillWhite(coverage);
  if (settings.shadow.on) {
    PaintInk(shadowMask, coverage, SplitColor(MakeColor(0, 0, ShadowShade(settings.shadow.density))));
    SoftenShadow(coverage, settings.shadow);
  }
  Disorb(coverage, settings.contour);
  Disorb(*shape, settings.contour);
  ForEachWord(bytes, coverage.Bits, coverage.Bits, shape->Bits,
              [](uint64_t, uint64_t c, uint64_t s) { return (~c & s) ^ s; });

  // The coloured layer, built in TextDib: the shadow in its colour, then the
  // letters' colours inside the (deformed) shape: (L AND S) XOR X.
  const TDib& layer = *pictures.TextDib;
  FillWhite(layer);
  if (settings.shadow.on) {
    PaintInk(shadowMask, layer, SplitColor(settings.shadow.colour));
    SoftenShadow(layer, settings.shadow);
  }
  Disorb(layer, settings.contour);
  Disorb(*letters, settings.contour);
  ForEachWord(bytes, layer.Bits, shape->Bits, letters->Bits,
              [](uint64_t l, uint64_t s, uint64_t x) { return (l & s) ^ x; });
  // Coverage and layer already sit in MaskDib and TextDib: nothing to hand over.
}
