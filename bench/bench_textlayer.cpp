#include <benchmark/benchmark.h>

#include "render/TextLayer.h"

// The text layer with the start settings, at the start size and at the
// largest picture users commonly make.
static void BM_RenderText(benchmark::State& state) {
  TSettings settings;
  settings.width = int(state.range(0));
  settings.height = int(state.range(1));
  for (auto _ : state) {
    TPictures pictures;
    RenderText(settings, pictures);
    benchmark::DoNotOptimize(pictures.MaskDib->Bits);
  }
}
BENCHMARK(BM_RenderText)->Args({450, 200})->Args({3000, 1333})->Unit(benchmark::kMillisecond);

// The font fitting alone: one measurement per pixel of font height.
static void BM_FitFontHeight(benchmark::State& state) {
  TSettings settings;
  settings.width = int(state.range(0));
  for (auto _ : state) {
    TTextEngine engine(LayerText(settings.text.lines), settings.text);
    benchmark::DoNotOptimize(TextLayerGeometry(settings, engine).fittedHeight);
  }
}
BENCHMARK(BM_FitFontHeight)->Arg(450)->Arg(3000)->Unit(benchmark::kMillisecond);
