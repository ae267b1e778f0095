/*
 * Times the soften filter against the reference filter on the same 3000 x 1333 random picture made
 * from seed 7. Each iteration filters that same picture object again, and ClobberMemory keeps the
 * work from being optimised away.
 */
#include <benchmark/benchmark.h>

#include "image/DibFilter.h"
#include "support/DibTestUtil.h"
#include "support/ReferenceFilter.h"

// 3000 x 1333: the largest picture users commonly make.
static void BM_DibFilterSoften(benchmark::State& state) {
  TDibOwner d = RandomDib24(3000, 1333, 7);
  for (auto _ : state) {
    DibFilter(*d, SoftenFilter);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DibFilterSoften)->Unit(benchmark::kMillisecond);

// Uses the same size and seed as the soften benchmark, so the two timings compare like for like.
static void BM_DibFilterLiteralReference(benchmark::State& state) {
  TDibOwner d = RandomDib24(3000, 1333, 7);
  for (auto _ : state) {
    ReferenceDibFilter(*d, SoftenFilter);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DibFilterLiteralReference)->Unit(benchmark::kMillisecond);
