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
