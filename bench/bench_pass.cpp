// A whole render pass, the program's heartbeat: text layer, envelope
// compositor and result filter.
#include <benchmark/benchmark.h>

#include "AllEffects.h"
#include "render/RenderDesign.h"

namespace {

// Only RenderDesign is timed, because the design and textures are built before the loop.
// DoNotOptimize on the picture's bits keeps each render from being discarded.
void Run(benchmark::State& state, const TDesign& design, const TTextureSet& textures) {
  for (auto _ : state) {
    const TDibOwner picture = RenderDesign(design, textures);
    benchmark::DoNotOptimize(picture->Bits);
  }
}

// Resizes only when the width differs from the default design's, so a request with the default
// width keeps the default height whatever height is passed.
TDesign Sized(int width, int height) {
  TDesign design = DefaultDesign();
  if (width != design.settings.width) ResizeDesign(design, width, height);
  return design;
}

// The default design, rendered with an empty texture set.
void RunPass(benchmark::State& state, int width, int height) {
  Run(state, Sized(width, height), TTextureSet{});
}

// The gallery holds the one all-effects texture and is moved into the texture set the pass reads.
void RunAllEffects(benchmark::State& state, int width, int height) {
  std::vector<TDibOwner> gallery;
  gallery.push_back(AllEffectsTexture());
  Run(state, AllEffectsDesign(width, height), TTextureSet(std::move(gallery)));
}

}  // namespace

static void BM_PassDefault450x200(benchmark::State& state) { RunPass(state, 450, 200); }
BENCHMARK(BM_PassDefault450x200)->Unit(benchmark::kMillisecond);

static void BM_PassDefault3000x1333(benchmark::State& state) { RunPass(state, 3000, 1333); }
BENCHMARK(BM_PassDefault3000x1333)->Unit(benchmark::kMillisecond);

static void BM_PassAllEffects450x200(benchmark::State& state) { RunAllEffects(state, 450, 200); }
BENCHMARK(BM_PassAllEffects450x200)->Unit(benchmark::kMillisecond);

static void BM_PassAllEffects3000x1333(benchmark::State& state) { RunAllEffects(state, 3000, 1333); }
BENCHMARK(BM_PassAllEffects3000x1333)->Unit(benchmark::kMillisecond);

// Sizes between the two, where splitting loops over the cores starts to pay.
static void BM_PassAllEffectsAt(benchmark::State& state) {
  // range(0) is the width and range(1) the height; for example Args({900, 400}) renders a 900 x
  // 400 all-effects design.
  RunAllEffects(state, int(state.range(0)), int(state.range(1)));
}
BENCHMARK(BM_PassAllEffectsAt)
    ->Args({600, 267})
    ->Args({900, 400})
    ->Args({1350, 600})
    ->Args({1800, 800})
    ->Unit(benchmark::kMillisecond);
