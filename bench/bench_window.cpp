// The window's reactions, from the user's event to the repainted work area,
// on the offscreen platform: the render driver, the design snapshot, the
// pass and the paint together.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>

#include "app/GalleryBox.h"
#include "app/MainForm.h"
#include "app/WorkArea.h"
#include "image/Rastiq.h"

namespace {

TDialogs Quiet() {
  TDialogs d = StandardDialogs();
  d.confirm = [](QWidget*, const QString&, const QString&, QMessageBox::Icon) { return true; };
  d.tell = [](QWidget*, const QString&, const QString&, QMessageBox::Icon) {};
  return d;
}

struct TWindow {
  TMainForm form{Quiet()};
  TWindow() {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitFor([&] { return form.RenderStarted(); }))
      qFatal("the window did not come up");
  }
  template <typename T>
  T* W(const char* name) {
    return form.findChild<T*>(QLatin1String(name));
  }
};

// A click on "Add shadows": one pass with the shadow switched on or off, and
// the work area drawn anew.
void BM_ClickAddShadows(benchmark::State& state) {
  TWindow w;
  auto* box = w.W<QCheckBox>("SchattenCheck");
  for (auto _ : state) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}
BENCHMARK(BM_ClickAddShadows)->Unit(benchmark::kMillisecond);

// One mouse move of a Move drag: the envelope recomputed from its copy and
// the outline drawn over the picture.
void BM_MoveDragStep(benchmark::State& state) {
  TWindow w;
  w.W<QTabWidget>("PageControl1")->setCurrentWidget(w.W<QWidget>("TabSheet4"));
  auto* area = w.W<TWorkArea>("PaintBox1");
  QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 100));
  int step = 0;
  for (auto _ : state) {
    QTest::mouseMove(area, QPoint(100 + (step & 31), 100 + (step & 15)));
    area->repaint();
    ++step;
  }
  QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(100, 100));
}
BENCHMARK(BM_MoveDragStep)->Unit(benchmark::kMillisecond);

// A click on an envelope preset: new lines, one pass, the repaint.
void BM_EnvelopePresetClick(benchmark::State& state) {
  TWindow w;
  w.W<QTabWidget>("PageControl1")->setCurrentWidget(w.W<QWidget>("TabSheet4"));
  auto* gallery = w.W<TGalleryBox>("VFormPaint");
  int preset = 0;
  for (auto _ : state) {
    QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->CellRect(preset).center());
    preset = (preset + 1) % 27;
  }
}
BENCHMARK(BM_EnvelopePresetClick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  KeepPictureMemory();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
