#include <benchmark/benchmark.h>

#include <vector>

#include <QDir>
#include <QFile>

#include "image/Rastiq.h"

// Opening the shipped gallery textures (GIFs re-indexed to exact 8-bit
// pictures) from bytes already in memory.
static void BM_OpenGalleryGifs(benchmark::State& state) {
  const QDir dir(QStringLiteral(ZINTARA_SOURCE_DIR "/surface/textures"));
  std::vector<QByteArray> files;
  for (const QString& name : dir.entryList({QStringLiteral("tex*.gif")})) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) files.push_back(f.readAll());
  }
  for (auto _ : state)
    for (const QByteArray& bytes : files) {
      TDib dib;
      OpenDibFromMemory(dib, bytes);
      benchmark::DoNotOptimize(dib.Bits);
      deldib(dib);
    }
  state.counters["files"] = double(files.size());
}
BENCHMARK(BM_OpenGalleryGifs)->Unit(benchmark::kMillisecond);
