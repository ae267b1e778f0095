// Saving the finished picture: a 3000 x 1333 render of examples/all-effects.json.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include "image/DibImage.h"
#include "render/DesignFile.h"
#include "render/RenderPass.h"
#include "surface/Gallery.h"

namespace {

// Renders the example once; the render entry is the only thing here that
// knows how a design becomes a picture.
const TDib& Rendered() {
  static TPictures pictures = [] {
    TPictures p;
    TDesign design;
    QString error;
    if (!LoadDesignFile(QStringLiteral(ZINTARA_SOURCE_DIR "/examples/all-effects.json"), design, &error))
      qFatal("%s", qPrintable(error));
    ResizeDesign(design, 3000, 1333);
    const std::vector<TDibOwner> gallery =
        LoadTextureGallery(QStringLiteral(ZINTARA_SOURCE_DIR "/surface/textures"));
    if (!LoadDesignTextures(design, gallery, p, &error)) qFatal("%s", qPrintable(error));
    TLines lines;
    lines[TopLine] = design.top;
    lines[BottomLine] = design.bottom;
    RunRenderPass(design.settings, p, lines);
    return p;
  }();
  return *pictures.ResultDib;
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
