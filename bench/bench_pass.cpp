// A whole render pass, the program's heartbeat: text layer, envelope
// compositor and result filter.
#include <benchmark/benchmark.h>

#include "render/RenderDesign.h"

namespace {

void Run(benchmark::State& state, const TDesign& design, const TTextureSet& textures) {
  for (auto _ : state) {
    const TDibOwner picture = RenderDesign(design, textures);
    benchmark::DoNotOptimize(picture->Bits);
  }
}

TDesign Sized(int width, int height) {
  TDesign design = DefaultDesign();
  if (width != design.settings.width) ResizeDesign(design, width, height);
  return design;
}

void RunPass(benchmark::State& state, int width, int height) {
  Run(state, Sized(width, height), TTextureSet{});
}

// Every effect on: 3 light rays, shadow softness 15, sine contour, frame
// style 2 and a textured background.
void RunAllEffects(benchmark::State& state, int width, int height) {
  TDesign design = Sized(width, height);
  TSettings& s = design.settings;
  s.bevel.on = true;
  s.bevel.threeRays = true;
  s.shadow.on = true;
  s.shadow.softness = 15;
  s.shadow.density = 70;
  s.contour.mode = TContourMode::Sine;
  s.frame.style = TFrameStyle::Raised;
  s.background.kind = TSurfaceKind::Texture;
  s.background.galleryIndex = 0;
  TDib texture;
  newdib(texture, 128, 128, 24, nullptr, 0);
  for (uint32_t i = 0; i < texture.Info->biSizeImage; ++i) texture.Bits[i] = uint8_t(i * 37 + (i >> 9));
  std::vector<TDibOwner> gallery;
  gallery.emplace_back(texture);
  Run(state, design, TTextureSet(std::move(gallery)));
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
