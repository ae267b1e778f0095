// Writing one PDF page of the largest common picture, as the command line
// and "Print to PDF file" do: layout, the picture embedded without loss, the
// file replaced whole.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "app/PrintPage.h"
#include "render/RenderDesign.h"
#include "support/DibTestUtil.h"

namespace {

void Run(benchmark::State& state, const TDib& picture) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page.pdf"));
  const TPdfOptions options;  // A4, page used fully keeping the aspect, centred
  const QPageLayout layout = PdfPageLayout(options);
  QString error;
  for (auto _ : state) {
    if (!WritePdfPage(picture, path, layout, options.settings, &error)) {
      state.SkipWithError(qPrintable(error));
      break;
    }
  }
  state.counters["bytes"] = double(QFileInfo(path).size());
}

}  // namespace

// A rendered lettering picture: large even areas, as users print them.
static void BM_WritePdfPageRendered3000x1333(benchmark::State& state) {
  TDesign design = DefaultDesign();
  ResizeDesign(design, 3000, 1333);
  const TDibOwner picture = RenderDesign(design, TTextureSet{});
  Run(state, *picture);
}
BENCHMARK(BM_WritePdfPageRendered3000x1333)->Unit(benchmark::kMillisecond);

// Noise: nothing to compress, the worst case.
static void BM_WritePdfPageNoise3000x1333(benchmark::State& state) {
  const TDibOwner picture = RandomDib24(3000, 1333, 7);
  Run(state, *picture);
}
BENCHMARK(BM_WritePdfPageNoise3000x1333)->Unit(benchmark::kMillisecond);
