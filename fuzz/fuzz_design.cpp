// The design-file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "designfile/DesignFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  InitFuzzing(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDesign design;
  QString error;
  const bool ok = ParseDesign(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                              QStringLiteral("/nonexistent"), design, &error);
  // A refused design says why; an accepted one writes out and reads back.
  if (!ok && error.isEmpty()) __builtin_trap();
  if (ok) {
    TDesign again;
    if (!ParseDesign(DesignToJson(design), QStringLiteral("/nonexistent"), again, &error)) __builtin_trap();
  }
  return 0;
}
