#include "render/TextLayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QImage>

#include "deform/Contour.h"
#include "effects/Shadow.h"
#include "image/DibImage.h"
#include "image/InkPlane.h"
#include "image/Parallel.h"

namespace {

TDibOwner NewDib24(int width, int height, TDibFill fill = TDibFill::Zero) {
  TDib d;
  newdib(d, width, height, 24, nullptr, 0, fill);
  return TDibOwner(d);
}

// Layers of at least this many pixels draw their masks straight in one byte
// a pixel; smaller ones on a 32-bit canvas first. Qt fills the spans of large
// glyphs faster in 32-bit pixels; in other formats it hands them to threads
// of its own, which only pays off on large layers (measured both ways).
// Aliased shapes come out the same in any format.
constexpr int64_t kDirectMaskPixels = int64_t(1) << 20;

// The text block drawn black on white, aliased, into a picture of the
// layer's size, one byte a pixel; through the canvas when it has pixels.
QImage DrawTextMask(const TTextEngine& engine, QImage& canvas, int width, int height, int x, int y,
                    TAlign align) {
  QImage mask(width, height, QImage::Format_Grayscale8);
  if (mask.isNull()) return mask;
  if (canvas.isNull()) {
    mask.fill(255);
    engine.Draw(mask, x, y, align);
    return mask;
  }
  canvas.fill(0xffffffffu);
  engine.Draw(canvas, x, y, align);
  // Black and white have no other shade: the low (blue) byte is as good as any.
  ParallelRanges(height, 64, [&](int64_t first, int64_t last) {
    for (int r = int(first); r < int(last); ++r) {
      const uint32_t* in = reinterpret_cast<const uint32_t*>(canvas.constScanLine(r));
      uchar* out = mask.scanLine(r);
      for (int c = 0; c < width; ++c) out[c] = uchar(in[c]);
    }
  });
  return mask;
}

TInkPlane Plane(const QImage& mask) {
  return TInkPlane{mask.constBits(), std::ptrdiff_t(mask.bytesPerLine()), mask.width(), mask.height()};
}

// The letters in one colour (white for the texture tiles to come), black
// outside, padding included: this picture starts uncleared.
void PaintLetters(const TInkPlane& ink, const TDib& letters, TRgb c) {
  const int w = ink.width;
  ParallelRanges(ink.height, 16, [&](int64_t first, int64_t last) {
    for (int y = int(first); y < int(last); ++y) {
      const uint8_t* in = ink.Row(y);
      uint8_t* l = DibLine(letters, y);
      // Most of a layer is empty: set the row empty, then visit the ink.
      std::memset(l, 0, size_t(letters.RowBytes));
      for (int x = 0; x < w; ++x)
        if (IsInk(in[x])) l[3 * x] = c.blue, l[3 * x + 1] = c.green, l[3 * x + 2] = c.red;
    }
  });
}

// The layer and its coverage before the contour. Both are made of pictures
// combined byte by byte: the shape S (black letters on white), the coverage
// C (the shadow in blue levels on white), the coloured layer L (the shadow in
// its colour on white) and the letters X (in their surface, black outside):
//   coverage ((255 - C) AND S) XOR S, layer (L AND S) XOR X.
// C and L are white without a shadow, else fixed by the shadow's ink counts.
// X arrives in `layer` and the result replaces it. Padding bytes come out 0,
// as the same operations give them.
void CombineLayer(const TInkPlane& shape, const uint8_t* shadowCounts, TRgb coverageInk, TRgb layerInk,
                  const TDib& layer, const TDib& coverage) {
  const int w = shape.width;
  // Where S is black (a letter) that is coverage 0 and layer X; where it is
  // white, coverage C and layer L XOR X. Per count of ink corners, C and L.
  uint8_t c[5][3], l[5][3];
  for (int n = 0; n <= 4; ++n) {
    c[n][0] = ShadowByte(n, coverageInk.blue), c[n][1] = ShadowByte(n, coverageInk.green);
    c[n][2] = ShadowByte(n, coverageInk.red);
    l[n][0] = ShadowByte(n, layerInk.blue), l[n][1] = ShadowByte(n, layerInk.green);
    l[n][2] = ShadowByte(n, layerInk.red);
  }
  const size_t pixels = size_t(3) * size_t(w), padding = size_t(layer.RowBytes) - pixels;
  ParallelRanges(shape.height, 16, [&](int64_t first, int64_t last) {
    for (int y = int(first); y < int(last); ++y) {
      const uint8_t* in = shape.Row(y);
      const uint8_t* counts = shadowCounts ? shadowCounts + size_t(y) * size_t(w) : nullptr;
      uint8_t* x3 = DibLine(layer, y);
      uint8_t* c3 = DibLine(coverage, y);
      for (size_t x = 0; x < size_t(w);) {
        // Most of a layer is paper without shadow (no corner on ink), where
        // C and L are white: eight such pixels at a time.
        if (x + 8 <= size_t(w)) {
          uint64_t ink8, n8 = 0;
          std::memcpy(&ink8, in + x, 8);
          if (counts) std::memcpy(&n8, counts + x, 8);
          constexpr uint64_t kTopBits = 0x8080808080808080ull;
          if ((ink8 & kTopBits) == kTopBits && n8 == 0) {
            std::memset(c3 + 3 * x, 255, 24);
            for (size_t k = 0; k < 24; k += 8) {
              uint64_t v;
              std::memcpy(&v, x3 + 3 * x + k, 8);
              v = ~v;
              std::memcpy(x3 + 3 * x + k, &v, 8);
            }
            x += 8;
            continue;
          }
        }
        if (IsInk(in[x])) {
          c3[3 * x] = c3[3 * x + 1] = c3[3 * x + 2] = 0;
        } else {
          const int n = counts ? counts[x] : 0;
          for (int k = 0; k < 3; ++k) c3[3 * x + k] = c[n][k], x3[3 * x + k] ^= l[n][k];
        }
        ++x;
      }
      std::memset(x3 + pixels, 0, padding);
      std::memset(c3 + pixels, 0, padding);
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

  // Both are written whole before they are read, so neither is cleared first.
  pictures.TextDib = NewDib24(w, h, TDibFill::None);
  pictures.MaskDib = NewDib24(w, h, TDibFill::None);
  auto fail = [&pictures] {
    // No half-built layer: the pass reports the missing memory.
    pictures.TextDib.reset();
    pictures.MaskDib.reset();
  };
  if (!pictures.TextDib || !pictures.MaskDib) return fail();
  const TDib& layer = *pictures.TextDib;

  // The letters in their surface, black outside, built in TextDib. A colour
  // tile covers the whole layer at its first position, so ANDing it is
  // ANDing the colour; a texture is ANDed tile by tile.
  QImage canvas;  // both masks are drawn here
  if (int64_t(w) * h < kDirectMaskPixels) {
    canvas = QImage(w, h, QImage::Format_RGB32);
    if (canvas.isNull()) return fail();
  }
  const QImage textMask = DrawTextMask(engine, canvas, w, h, g.ox, g.oy, g.align);
  if (textMask.isNull()) return fail();
  const TInkPlane shape = Plane(textMask);
  if (settings.letters.textured()) {
    const TDibOwner tile = SurfaceTexture24(pictures.FontTextureDib);
    if (!tile) return fail();
    PaintLetters(shape, layer, TRgb{255, 255, 255});
    AndSurfaceTiles(layer, *tile);
  } else {
    PaintLetters(shape, layer, SplitColor(settings.letters.colour));
  }

  // The 3D border lights the letters in place.
  if (settings.bevel.on) BevelPasses(layer, shape, pictures.BkTextureDib, BevelPassParams(settings));

  // The shadow text is the same block at (sx, sy), softened and slanted;
  // drawn once, it gives the shadow in both pictures.
  std::unique_ptr<uint8_t[]> shadowCounts;
  if (settings.shadow.on) {
    const QImage shadowMask = DrawTextMask(engine, canvas, w, h, g.sx, g.sy, g.align);
    if (shadowMask.isNull()) return fail();
    shadowCounts = ShadowInkCounts(Plane(shadowMask), settings.shadow);
    if (!shadowCounts) return fail();
  }
  CombineLayer(shape, shadowCounts.get(), SplitColor(MakeColor(0, 0, ShadowShade(settings.shadow.density))),
               SplitColor(settings.shadow.colour), layer, *pictures.MaskDib);

  // The contour deforms every picture of the layer alike, so it deforms the
  // combinations as well; what it uncovers is the combination of white:
  // white in the coverage, black in the layer.
  const TDisorbPlan contour = DisorbPlan(w, h, settings.contour);
  Disorb(*pictures.MaskDib, contour, 255);
  Disorb(layer, contour, 0);
}
