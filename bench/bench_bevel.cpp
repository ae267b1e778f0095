/*
 * Times three bevel passes, one per light ray, over a bold-lettering scene at 450 x 200 and 3000 x
 * 1333, for BevelPass and for ReferenceBevelPass on identical input. The mask is black strokes on
 * white and the text layer random colours. The reported coverage is the share of mask pixels that
 * are not white.
 */
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "effects/Bevel.h"
#include "image/DibImage.h"
#include "support/DibTestUtil.h"
#include "support/ReferenceBevel.h"

namespace {

// Two lines of bold letters filling the picture, aliased as the text layer
// draws them, with a stroke of a few thick lines in case no font is found.
struct TBevelScene {
  TDibOwner text, mask;
  double coverage = 0;
};

TBevelScene MakeScene(int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font;
    // Letter height is two fifths of the picture, 80 pixels at 200 high; the diagonal stroke's pen
    // is h / 25, so 8 pixels there.
    font.setPixelSize(h * 2 / 5);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, "Zintara\nLettering");
    painter.setPen(QPen(Qt::black, h / 25.0));
    painter.drawLine(w / 20, h / 10, w - w / 20, h - h / 10);
  }
  TBevelScene scene;
  scene.mask = TDibOwner(QImageToDib24(image));
  scene.text = RandomDib24(w, h, 3);
  long letters = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) letters += DibLine(*scene.mask, y)[3 * x] != 255;
  scene.coverage = double(letters) / (double(w) * h);
  return scene;
}

// The start settings with "3 light rays": angles -90, 0 and -45.
template <void (*Pass)(const TDib&, const TDib&, const TDib&, const TBevelParams&)>
void BM_BevelThreeRays(benchmark::State& state) {
  const TBevelScene scene = MakeScene(int(state.range(0)), int(state.range(1)));
  TBevelParams p;
  p.widthFactor = 0.5;
  p.profile1 = p.profile2 = kBevelConvex;
  for (auto _ : state) {
    // Angle and light are set at the top of each iteration, so every iteration runs the same three
    // passes.
    p.angle = -90, p.lightFactor = 30.0L / 7;
    Pass(*scene.text, *scene.mask, TDib{}, p);
    p.angle = 0;
    Pass(*scene.text, *scene.mask, TDib{}, p);
    p.angle = -45, p.lightFactor = 3;
    Pass(*scene.text, *scene.mask, TDib{}, p);
    benchmark::ClobberMemory();
  }
  state.counters["coverage"] = scene.coverage;
}

}  // namespace

BENCHMARK_TEMPLATE(BM_BevelThreeRays, BevelPass)
    ->Args({450, 200})
    ->Args({3000, 1333})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BevelThreeRays, ReferenceBevelPass)
    ->Args({450, 200})
    ->Args({3000, 1333})
    ->Unit(benchmark::kMillisecond);
