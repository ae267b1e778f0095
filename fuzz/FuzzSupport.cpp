#include "fuzz/FuzzSupport.h"

#include <QGuiApplication>

#include "image/Rastiq.h"

void InitFuzzing(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Library messages about broken pictures would drown libFuzzer's own output.
  qputenv("QT_LOGGING_RULES", "*=false");
  static QGuiApplication app(*argc, *argv);
  OverrideDibAllocationLimit(std::size_t(2) << 20);
}
