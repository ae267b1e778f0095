#include <benchmark/benchmark.h>

#include <QString>

#include "render/TextEngine.h"

// One line of Latin and Hebrew in turn, every word (range 1 = 0) or every
// letter (range 1 = 1) a run of its own script and direction: the case that
// made the layout quadratic.
static void BM_LayOutMixedLine(benchmark::State& state) {
  const bool letters = state.range(1) == 1;
  const QString latin = letters ? QStringLiteral("a") : QStringLiteral("Quobrell ");
  const QString hebrew = letters ? QString::fromUtf8("ב") : QString::fromUtf8("שלום עולם ");
  QString line;
  for (int i = 0; line.size() < state.range(0); ++i) line += (i % 2) ? hebrew : latin;
  line.truncate(int(state.range(0)));
  const TTextSettings settings;
  for (auto _ : state) {
    TTextEngine engine(line, settings);
    benchmark::DoNotOptimize(engine.Measure());
  }
}
BENCHMARK(BM_LayOutMixedLine)
    ->ArgsProduct({{12500, 25000, 50000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
