/*
 * Times RenderDib, the whole compositor, against ReferenceWarpText on the same scene at 450 x 200
 * and at 3000 x 1333. The large envelope is two straight lines from x 150 to 2850 at y 66 and
 * 1267, rasterized like the default ones.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "deform/Lines.h"
#include "render/Compositor.h"
#include "support/DibTestUtil.h"
#include "support/ReferenceCompositor.h"

namespace {

// The start picture with its default envelope (range 0 = 450 x 200) or the
// largest common picture with the same envelope scaled (range 1 = 3000 x 1333).
struct TScene {
  TSettings settings;
  TPictures pictures;
  TLines lines;

  explicit TScene(bool large) {
    const int w = large ? 3000 : 450, h = large ? 1333 : 200;
    // The text and mask pictures are shorter than the result: 180 of 200 rows, or 1200 of 1333.
    const int th = large ? 1200 : 180;
    settings.width = w;
    settings.height = h;
    if (large) {
      lines[TopLine].AddPoint(150, 66);
      lines[TopLine].AddPoint(2850, 66);
      lines[BottomLine].AddPoint(150, 1267);
      lines[BottomLine].AddPoint(2850, 1267);
      for (TLine& line : lines) line.Rasterize();
    } else {
      SetDefaultLines(lines, w, h);
    }
    pictures.ResultDib = SolidDib24(w, h, 255, 255, 255);
    pictures.TextDib = RandomDib24(w, th, 2);
    // Coverage as lettering has it: mostly covered or empty, some edges.
    pictures.MaskDib = SolidDib24(w, th, 255, 255, 255);
    std::mt19937 rng(3);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < w; ++x) {
        // Of 20 picks, 8 (40 %) give 0, 10 (50 %) give 255 and 2 (10 %) a random byte. Only byte 0
        // of each pixel is set and the rest stay 255. Seed 3 gives the same mask on every run.
        const unsigned pick = rng() % 20;
        PixelAt(*pictures.MaskDib, x, y)[0] = pick < 8 ? 0 : pick < 18 ? 255 : uint8_t(rng());
      }
  }
};

void BM_RenderDib(benchmark::State& state) {
  TScene scene(state.range(0) != 0);
  for (auto _ : state) {
    RenderDib(scene.settings, scene.pictures, scene.lines[TopLine], scene.lines[BottomLine]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderDib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WarpTextLiteralReference(benchmark::State& state) {
  TScene scene(state.range(0) != 0);
  const TPictures& p = scene.pictures;
  for (auto _ : state) {
    ReferenceWarpText(*p.ResultDib, *p.TextDib, *p.MaskDib, p.TextOpacity, scene.lines[TopLine],
                      scene.lines[BottomLine]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WarpTextLiteralReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
