// Saving the finished picture: a 3000 x 1333 render of examples/all-effects.json.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include "designfile/DesignFile.h"
#include "image/DibImage.h"
#include "render/RenderDesign.h"
#include "surface/Gallery.h"

namespace {

// Renders the example once; the render entry is the only thing here that
// knows how a design becomes a picture.
const TDib& Rendered() {
  static const TDibOwner picture = [] {
    TDesign design;
    QString error;
    bool hasEnvelope = false;
    if (!LoadDesignFile(QStringLiteral(ZINTARA_SOURCE_DIR "/examples/all-effects.json"), design, &error,
                        &hasEnvelope))
      qFatal("%s", qPrintable(error));
    ResizeDesign(design, 3000, 1333, hasEnvelope);
    if (!hasEnvelope) design.envelope = StartEnvelope(3000, 1333);
    TTextureSet textures(LoadTextureGallery(QStringLiteral(ZINTARA_SOURCE_DIR "/surface/textures")));
    if (!LoadDesignTextures(design, textures, &error)) qFatal("%s", qPrintable(error));
    return RenderDesign(design, textures);
  }();
  return *picture;
}

}  // namespace

// SaveDibFile to a .png at each level (4 is the default).
static void BM_SavePng3000x1333(benchmark::State& state) {
  const TDib& dib = Rendered();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.png"));
  for (auto _ : state) {
    QString error;
    if (!SaveDibFile(dib, path, &error, int(state.range(0)))) state.SkipWithError(qPrintable(error));
  }
  state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SavePng3000x1333)->DenseRange(1, 6)->Arg(9)->Unit(benchmark::kMillisecond);

// What saving a PNG cost before: Qt's PNG writer at its default level, in
// memory, for comparison.
static void BM_QtPngWriter3000x1333(benchmark::State& state) {
  const QImage image = DibToQImage(Rendered());
  QByteArray bytes;
  for (auto _ : state) {
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_QtPngWriter3000x1333)->Unit(benchmark::kMillisecond);
