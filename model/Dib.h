// The picture record every part of the program works on: a device-independent
// bitmap with the classic BITMAPINFOHEADER layout, a colour table right after
// the header, and bottom-up pixel rows padded to 4 bytes (24-bit pixels are
// blue, green, red).
#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

#pragma pack(push, 1)
// Same field order and sizes as the published 40-byte header, so the bytes can
// be written to a .bmp file or compared with other tools unchanged.
struct TBitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: rows are stored bottom-up
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;  // always uncompressed RGB
  uint32_t biSizeImage = 0;    // height x RowBytes
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

struct TRgbQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};
#pragma pack(pop)

static_assert(sizeof(TBitmapInfoHeader) == 40, "header must keep the published layout");
static_assert(sizeof(TRgbQuad) == 4, "colour table entries are 4 bytes");

// A logical palette is nothing more than the colour table on this platform:
// Qt converts indexed pictures through their own table when drawing.
using TPaletteHandle = const TRgbQuad*;

// A plain value: copies share the memory, exactly one holder calls deldib.
// All fields zero means "never filled"; Bits == nullptr means "no picture".
struct TDib {
  TBitmapInfoHeader* Info = nullptr;  // header, followed by the colour table
  uint32_t Private[2] = {0, 0};       // the imaging layer's own bookkeeping
  uint8_t* Bits = nullptr;
  int32_t RowBytes = 0;
  uint8_t HasPalette = 0;
  TPaletteHandle Palette = nullptr;
};

int DibWidth(const TDib& dib);
int DibHeight(const TDib& dib);
int DibBitCount(const TDib& dib);
// 2 to the power of the bit count in 32-bit arithmetic: 0 for 32-bit pictures.
int32_t DibColorCount(const TDib& dib);

// The colour table that follows the header (nullptr when there is no header).
TRgbQuad* DibColors(const TDib& dib);
// Number of colour-table entries the header carries (0 for deep pictures).
int DibTableSize(const TDib& dib);

// The depths a picture record holds: 1, 4, 8, 24 and 32 bits.
constexpr bool DibDepthValid(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// A picture the 24-bit passes can work on: it has pixels, 24 bits of them,
// and at least one row and column.
bool DibIs24Bit(const TDib& dib);

// First byte of the line counted from the top of the picture.
inline uint8_t* DibLine(const TDib& dib, int yFromTop) {
  return dib.Bits + static_cast<std::ptrdiff_t>(dib.Info->biHeight - 1 - yFromTop) * dib.RowBytes;
}

// A message for the user: the layer below the window reports failures as
// values, the window shows them in a message box, the command line prints them.
struct TMessage {
  QString title;  // empty: the program's default title
  QString text;
  bool isError = true;
};

namespace msg {
inline const char* const kErrorTitle = "Error";
inline const char* const kNoMemoryFunction = "Error: Not enough memory for this function!!!";
inline const char* const kNoMemoryFilter = "Error: There is not enough memory to use the filter!";
inline const char* const kCouldNotOpenPicture = "Could not open picture.";
}  // namespace msg
