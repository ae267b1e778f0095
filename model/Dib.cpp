/*
 * Reads a picture record's header fields, giving 0 or nullptr when no header is attached, and
 * derives the colour-table size and the 24-bit check from them.
 */
#include "model/Dib.h"

int DibWidth(const TDib& dib) { return dib.Info ? dib.Info->biWidth : 0; }
int DibHeight(const TDib& dib) { return dib.Info ? dib.Info->biHeight : 0; }
int DibBitCount(const TDib& dib) { return dib.Info ? dib.Info->biBitCount : 0; }

int32_t DibColorCount(const TDib& dib) {
  // 32-bit wrap is intended: 1 << 32 is 0, so deep pictures count 0 colours.
  const uint32_t bits = uint32_t(DibBitCount(dib));
  return bits >= 32 ? 0 : int32_t(uint32_t(1) << bits);
}

TRgbQuad* DibColors(const TDib& dib) {
  // Info + 1 steps one whole 40-byte header forward, which is where the colour table starts.
  return dib.Info ? reinterpret_cast<TRgbQuad*>(dib.Info + 1) : nullptr;
}

int DibTableSize(const TDib& dib) {
  const int bits = DibBitCount(dib);
  // For example, 8 bits gives 256 entries; 24 or 32 bits give 0.
  return (bits > 0 && bits <= 8) ? (1 << bits) : 0;
}

bool DibIs24Bit(const TDib& dib) {
  return dib.Bits && dib.Info && DibBitCount(dib) == 24 && DibWidth(dib) > 0 && DibHeight(dib) > 0;
}
