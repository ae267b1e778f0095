/*
 * Times FillDi0Bkgnd filling a 3000 x 1333 random 24-bit picture in place with a colour, a 24-bit
 * texture and an 8-bit texture. For comparison, the same tiling is done tile by tile with DrawDib
 * onto a QImage. ClobberMemory after each fill keeps the compiler from dropping the writes.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "image/DrawDib.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"
#include "surface/Background.h"

// 3000 x 1333: the largest picture users commonly make.
constexpr int kWidth = 3000, kHeight = 1333;

static void BM_FillDi0BkgndColour(benchmark::State& state) {
  TDibOwner result = RandomDib24(kWidth, kHeight, 1);
  const TSurfaceSettings s{TSurfaceKind::Colour, MakeColor(200, 120, 40), -1, {}};
  for (auto _ : state) {
    FillDi0Bkgnd(*result, s, TDib{});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillDi0BkgndColour)->Unit(benchmark::kMillisecond);

static void BM_FillDi0BkgndTexture24(benchmark::State& state) {
  TDibOwner result = RandomDib24(kWidth, kHeight, 1);
  TDibOwner texture = RandomDib24(256, 256, 2);
  const TSurfaceSettings s{TSurfaceKind::Texture, kWhite, 0, {}};
  for (auto _ : state) {
    FillDi0Bkgnd(*result, s, *texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillDi0BkgndTexture24)->Unit(benchmark::kMillisecond);

static void BM_FillDi0BkgndTexture8(benchmark::State& state) {
  TDibOwner result = RandomDib24(kWidth, kHeight, 1);
  TDib t;
  newdib(t, 256, 256, 8, nullptr, 0);
  TDibOwner texture(t);
  for (uint32_t i = 0; i < t.Info->biSizeImage; ++i) t.Bits[i] = uint8_t(i * 7);
  const TSurfaceSettings s{TSurfaceKind::Texture, kWhite, 0, {}};
  for (auto _ : state) {
    FillDi0Bkgnd(*result, s, *texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillDi0BkgndTexture8)->Unit(benchmark::kMillisecond);

// The plain way for comparison: every tile through DrawDib onto a bitmap.
static void BM_FillDi0BkgndTextureLiteralTiles(benchmark::State& state) {
  // Set to 24 for this benchmark only and reset to 0 at its end, so the value does not reach the
  // other benchmarks.
  OverrideScreenBitsPerPixel(24);
  TDibOwner texture = RandomDib24(256, 256, 2);
  QImage bitmap(kWidth, kHeight, QImage::Format_RGB888);
  for (auto _ : state) {
    QPainter dc(&bitmap);
    // Inclusive bounds: 3000 / 256 = 11 gives 13 columns and 1333 / 256 = 5 gives 7 rows, 91 tiles
    // reaching 3328 x 1792; the painter clips what lies outside the bitmap.
    for (int i = 0; i <= kWidth / 256 + 1; ++i)
      for (int j = 0; j <= kHeight / 256 + 1; ++j)
        DrawDib(dc, i * 256, j * 256, 256, 256, *texture, 0, 0, 256, 256, false);
    dc.end();
    benchmark::ClobberMemory();
  }
  OverrideScreenBitsPerPixel(0);
}
BENCHMARK(BM_FillDi0BkgndTextureLiteralTiles)->Unit(benchmark::kMillisecond);
