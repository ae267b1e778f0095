#include <benchmark/benchmark.h>

#include <QString>

#include "render/TextEngine.h"

// One line of Latin and Hebrew words in turn: every word is a run of its own
// script and direction, the case that made the layout quadratic.
static void BM_LayOutMixedLine(benchmark::State& state) {
  const QString latin = QStringLiteral("Quobrell ");
  const QString hebrew = QString::fromUtf8("שלום עולם ");
  QString line;
  for (int i = 0; line.size() < state.range(0); ++i) line += (i % 2) ? hebrew : latin;
  line.truncate(int(state.range(0)));
  const TTextSettings settings;
  for (auto _ : state) {
    TTextEngine engine(line, settings);
    benchmark::DoNotOptimize(engine.Measure());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayOutMixedLine)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
