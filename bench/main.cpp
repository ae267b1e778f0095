// Benchmarks that draw text need a QGuiApplication; run them offscreen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "image/Rastiq.h"

int main(int argc, char** argv) {
  KeepPictureMemory();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
