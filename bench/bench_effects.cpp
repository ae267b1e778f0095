// The effects every render pass runs: contour wobble, shadow softening and
// slant, edge frame, at the start size and at the largest common size.
#include <benchmark/benchmark.h>

#include "deform/Contour.h"
#include "effects/Frame.h"
#include "effects/Shadow.h"
#include "support/DibTestUtil.h"

namespace {

// The effects' speed does not depend on the pixels, so each runs in place on
// the picture the previous iteration left.
void RunDisorb(benchmark::State& state, int width, int height) {
  TDibOwner d = RandomDib24(width, height, 1);
  TContourSettings contour;
  contour.mode = TContourMode::Sine;
  contour.strength = 20;
  contour.count = 5;
  for (auto _ : state) {
    Disorb(*d, contour);
    benchmark::ClobberMemory();
  }
}

void RunSoftenShadow(benchmark::State& state, int width, int height) {
  TDibOwner d = RandomDib24(width, height, 2);
  TShadowSettings shadow;
  shadow.on = true;
  shadow.softness = 15;
  shadow.direction = TShadowDirection::Left;
  for (auto _ : state) {
    SoftenShadow(*d, shadow);
    benchmark::ClobberMemory();
  }
}

void RunRenderBorder(benchmark::State& state, int width, int height) {
  TDibOwner d = RandomDib24(width, height, 3);
  TFrameSettings frame;
  frame.style = TFrameStyle::Raised;
  for (auto _ : state) {
    RenderBorder(*d, frame);
    benchmark::ClobberMemory();
  }
}

}  // namespace

static void BM_DisorbSine450x200(benchmark::State& state) { RunDisorb(state, 450, 200); }
BENCHMARK(BM_DisorbSine450x200)->Unit(benchmark::kMicrosecond);
static void BM_DisorbSine3000x1333(benchmark::State& state) { RunDisorb(state, 3000, 1333); }
BENCHMARK(BM_DisorbSine3000x1333)->Unit(benchmark::kMillisecond);

static void BM_SoftenShadow15Slant450x200(benchmark::State& state) { RunSoftenShadow(state, 450, 200); }
BENCHMARK(BM_SoftenShadow15Slant450x200)->Unit(benchmark::kMicrosecond);
static void BM_SoftenShadow15Slant3000x1333(benchmark::State& state) { RunSoftenShadow(state, 3000, 1333); }
BENCHMARK(BM_SoftenShadow15Slant3000x1333)->Unit(benchmark::kMillisecond);

static void BM_RenderBorderStyle2At450x200(benchmark::State& state) { RunRenderBorder(state, 450, 200); }
BENCHMARK(BM_RenderBorderStyle2At450x200)->Unit(benchmark::kMicrosecond);
static void BM_RenderBorderStyle2At3000x1333(benchmark::State& state) { RunRenderBorder(state, 3000, 1333); }
BENCHMARK(BM_RenderBorderStyle2At3000x1333)->Unit(benchmark::kMillisecond);
