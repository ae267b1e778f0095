// The stages of the pass with every effect on (as bench_pass.cpp sets it
// up), each timed alone on the pictures the pass itself makes: the text layer
// with its 3D border, shadow and contour; the envelope warp of that layer;
// the soften filter of the result.
#include <benchmark/benchmark.h>

#include "AllEffects.h"
#include "image/DibFilter.h"
#include "render/Compositor.h"
#include "render/Pictures.h"
#include "render/RenderDesign.h"
#include "render/TextLayer.h"

namespace {

struct TAllEffects {
  TDesign design;
  TLines lines;
  TDibOwner texture;
  TPictures pictures;

  TAllEffects(int width, int height) : design(AllEffectsDesign(width, height)), texture(AllEffectsTexture()) {
    lines[TopLine].SetPoints(design.envelope.top);
    lines[BottomLine].SetPoints(design.envelope.bottom);
    for (TLine& line : lines) line.Rasterize();
    pictures.BkTextureDib = texture.get();
    // The result of a whole pass, and the layer and mask that pass made.
    std::vector<TDibOwner> gallery;
    gallery.emplace_back(MakeDIBCopy(texture.get()));
    pictures.ResultDib = RenderDesign(design, TTextureSet(std::move(gallery)));
    RenderText(design.settings, pictures);
  }
};

void BM_StageTextLayer(benchmark::State& state) {
  TAllEffects a(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    RenderText(a.design.settings, a.pictures);
    benchmark::DoNotOptimize(a.pictures.TextDib->Bits);
  }
}

void BM_StageWarp(benchmark::State& state) {
  TAllEffects a(int(state.range(0)), int(state.range(1)));
  const TPictures& p = a.pictures;
  for (auto _ : state) {
    WarpText(*p.ResultDib, *p.TextDib, *p.MaskDib, p.TextOpacity, a.lines[TopLine], a.lines[BottomLine]);
    benchmark::ClobberMemory();
  }
}

void BM_StageFilter(benchmark::State& state) {
  TAllEffects a(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    DibFilter(*a.pictures.ResultDib, SoftenFilter);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_StageTextLayer)->Args({450, 200})->Args({3000, 1333})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageWarp)->Args({450, 200})->Args({3000, 1333})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFilter)->Args({450, 200})->Args({3000, 1333})->Unit(benchmark::kMillisecond);
