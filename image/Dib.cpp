/*
 * Reads a picture record's header fields, giving 0 when the header is absent, reports the screen
 * depth with an override for tests, and copies a whole picture. MakeDIBCopy builds the copy's
 * header and colour table through newdib from the source's own header, then copies the pixel bytes
 * in one block.
 */
#include "image/Dib.h"

#include <cstring>

#include <QGuiApplication>
#include <QScreen>

#include "image/Rastiq.h"

namespace {
int g_screenBitsOverride = 0;
}

int DibWidth(const TDib& dib) { return dib.Info ? dib.Info->biWidth : 0; }
int DibHeight(const TDib& dib) { return dib.Info ? dib.Info->biHeight : 0; }
int DibBitCount(const TDib& dib) { return dib.Info ? dib.Info->biBitCount : 0; }

int32_t DibColorCount(const TDib& dib) {
  // 32-bit wrap is intended: 1 << 32 is 0, so deep pictures count 0 colours.
  const uint32_t bits = uint32_t(DibBitCount(dib));
  return bits >= 32 ? 0 : int32_t(uint32_t(1) << bits);
}

TRgbQuad* DibColors(const TDib& dib) {
  // The colour table starts right after the header struct, so this pointer is only meaningful when
  // the picture has a table.
  return dib.Info ? reinterpret_cast<TRgbQuad*>(dib.Info + 1) : nullptr;
}

int DibTableSize(const TDib& dib) {
  const int bits = DibBitCount(dib);
  // Only depths 1 to 8 carry a table: 4 bits gives 16 entries, 8 gives 256, 24 gives 0.
  return (bits > 0 && bits <= 8) ? (1 << bits) : 0;
}

int ScreenBitsPerPixel() {
  if (g_screenBitsOverride > 0) return g_screenBitsOverride;
  // Without a GUI application (none, or only a QCoreApplication) there is no screen to ask, so 24
  // is returned.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
  }
  return 24;
}

void OverrideScreenBitsPerPixel(int bitsPerPixel) { g_screenBitsOverride = bitsPerPixel; }

TDib MakeDIBCopy(const TDib& source, TMessage* message) {
  TDib result;
  if (!source.Bits) return result;
  int32_t n = DibColorCount(source);
  // Deeper pictures get no table: 16 bits counts 65536 and 24 bits 16777216, both become 0, while
  // 8 bits keeps 256.
  if (n > 256) n = 0;
  newdib(result, DibWidth(source), DibHeight(source), DibBitCount(source), source.Info, n);
  if (!result.Bits) {
    deldib(result);
    if (message) *message = TMessage{QString(), QString::fromLatin1(msg::kNoMemoryFunction)};
    return TDib{};
  }
  // biSizeImage of the source sizes the copy, which newdib made with the same width, height and
  // depth.
  std::memcpy(result.Bits, source.Bits, source.Info->biSizeImage);
  return result;
}
