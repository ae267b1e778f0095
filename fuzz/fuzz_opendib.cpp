// OpenDib on raw file bytes: every picture format Qt reads, through the same
// decoding and conversion as a file on disk.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "fuzz/FuzzSupport.h"
#include "image/Rastiq.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  InitFuzzing(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDib dib;
  QString reason;
  OpenDibFromMemory(dib, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &reason);
  // A picture is whole or absent, and absence is explained.
  if (!dib.Bits && reason.isEmpty()) __builtin_trap();
  if (dib.Bits && (DibWidth(dib) <= 0 || DibHeight(dib) <= 0)) __builtin_trap();
  deldib(dib);
  return 0;
}
