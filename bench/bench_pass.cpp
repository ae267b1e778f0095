// A whole render pass, the program's heartbeat: text layer, envelope
// compositor and result filter.
#include <benchmark/benchmark.h>

#include "render/DesignFile.h"
#include "render/RenderPass.h"

namespace {

void RunPass(benchmark::State& state, int width, int height) {
  TDesign design = DefaultDesign();
  if (width != design.settings.width) ResizeDesign(design, width, height);
  TLines lines;
  lines[TopLine] = design.top;
  lines[BottomLine] = design.bottom;
  TPictures pictures;
  for (auto _ : state) {
    RunRenderPass(design.settings, pictures, lines);
    benchmark::DoNotOptimize(pictures.ResultDib->Bits);
  }
}

}  // namespace

static void BM_PassDefault450x200(benchmark::State& state) { RunPass(state, 450, 200); }
BENCHMARK(BM_PassDefault450x200)->Unit(benchmark::kMillisecond);

static void BM_PassDefault3000x1333(benchmark::State& state) { RunPass(state, 3000, 1333); }
BENCHMARK(BM_PassDefault3000x1333)->Unit(benchmark::kMillisecond);

namespace {

// Every effect on: 3 light rays, shadow softness 15, sine contour, frame
// style 2 and a textured background.
void RunAllEffects(benchmark::State& state, int width, int height) {
  TDesign design = DefaultDesign();
  if (width != design.settings.width) ResizeDesign(design, width, height);
  TSettings& s = design.settings;
  s.bevel.on = true;
  s.bevel.threeRays = true;
  s.shadow.on = true;
  s.shadow.softness = 15;
  s.shadow.density = 70;
  s.contour.mode = 1;
  s.frame.style = 2;
  s.background.kind = TSurfaceKind::Texture;
  TLines lines;
  lines[TopLine] = design.top;
  lines[BottomLine] = design.bottom;
  TPictures pictures;
  TDib texture;
  newdib(texture, 128, 128, 24, nullptr, 0);
  for (uint32_t i = 0; i < texture.Info->biSizeImage; ++i) texture.Bits[i] = uint8_t(i * 37 + (i >> 9));
  pictures.BkTextureDib.reset(texture);
  for (auto _ : state) {
    RunRenderPass(s, pictures, lines);
    benchmark::DoNotOptimize(pictures.ResultDib->Bits);
  }
}

}  // namespace

static void BM_PassAllEffects450x200(benchmark::State& state) { RunAllEffects(state, 450, 200); }
BENCHMARK(BM_PassAllEffects450x200)->Unit(benchmark::kMillisecond);

static void BM_PassAllEffects3000x1333(benchmark::State& state) { RunAllEffects(state, 3000, 1333); }
BENCHMARK(BM_PassAllEffects3000x1333)->Unit(benchmark::kMillisecond);
