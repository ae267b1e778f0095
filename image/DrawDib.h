// Draws a rectangle of a picture, scaled, onto any painter's device: work area,
// memory picture, print preview or printer.
#pragma once

#include <cstddef>

#include <QPainter>

#include "model/Dib.h"

// Colour depth of the screen. Tests and headless runs can fix the value with
// OverrideScreenBitsPerPixel (0 restores the real query).
int ScreenBitsPerPixel();
void OverrideScreenBitsPerPixel(int bitsPerPixel);

// The four raster operations the program uses; callers of DrawDib pass SrcCopy.
// They apply to the stretched transfers only: the row drawing always copies.
enum class TRasterOp { SrcCopy, SrcAnd, SrcInvert, DstInvert };

namespace msg {
// The device messages; they carry no title of their own and no error icon.
inline const char* const kCouldNotCreateBitmap = "Konnte Bitmap nicht erzeugen!";
inline const char* const kNoSetDIBits = "Das Gerät unterstützt die Funtkion setdibits nicht!";
inline const char* const kNoStretchBlt = "Das Gerät unterstützt die Funktion StretchBlt nicht!";
}  // namespace msg

// Source y counts rows from the picture's bottom line; destination coordinates
// are the device's, y downwards. The source rectangle is clipped to the picture
// and the destination shrunk in proportion; nothing is drawn when either
// rectangle ends up empty or the picture has no pixels. Returns false with
// *message set only when the last fallback fails (the device messages).
//
// Paths: a dithered copy when the screen has 8 bits or fewer (24-bit pictures,
// halftone allowed), the row drawing for 24- and 8-bit pictures on
// non-printers, otherwise a stretched transfer of the source rectangle. The
// painter's state is restored afterwards. Palettes change nothing here: Qt
// converts indexed pictures through their own colour table, so useOwnPalette
// and palette are accepted for the callers' sake only.
bool DrawDib(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture, int srcX,
             int srcY, int srcWidth, int srcHeight, bool halftoneAllowed, TRasterOp rop = TRasterOp::SrcCopy,
             bool useOwnPalette = false, TPaletteHandle palette = nullptr, TMessage* message = nullptr);

// Row-by-row nearest-neighbour drawing; topRow counts from the picture's top
// line. Destination column i shows source column srcWidth x i div destWidth +
// srcX and row r source line srcHeight x r div destHeight + topRow; columns
// outside the picture stay black (index 0 for 8 bits), rows outside it are
// black (index 0). Always copies (no raster operation). Draws nothing when the
// picture's depth does not match (24 resp. 8 bits) or a size is not positive.
void DrawDibRows24(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
                   int srcX, int topRow, int srcWidth, int srcHeight);
void DrawDibRows8(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
                  int srcX, int topRow, int srcWidth, int srcHeight);

// The two rectangles of one DrawDib call.
struct TDrawDibRects {
  int destX, destY, destWidth, destHeight;
  int srcX, srcY, srcWidth, srcHeight;  // srcY from the bottom line
};

// Clips the source rectangle to a picture of the given size (right, bottom,
// top, left, in that order) and adjusts the destination in proportion, each
// proportion rounded half to even. Returns false when nothing is left to draw
// (an empty rectangle on either side), so no proportion ever divides by zero.
bool ClipDrawDibRects(TDrawDibRects& r, int pictureWidth, int pictureHeight);

// The device-sized copy of the source rectangle (fallback of the stretched
// transfer): a destWidth x destHeight picture of the source's depth and colour
// table. Copy row y (memory order) takes source row (srcHeight - 1) x y div
// (destHeight - 1) + srcY, column x source column (srcWidth - 1) x x div
// (destWidth - 1) + srcX. A destination one pixel wide (high) takes the
// rectangle's first column (bottom row): the term with the zero divisor counts
// as 0. Supports 1, 4, 8 and 24 bits; other depths give a blank copy. Pixels
// outside the picture read as 0. Bits is nullptr when the copy cannot be made;
// the caller frees the result with deldib.
TDib ResampleDibToDevice(const TDib& picture, int srcX, int srcY, int srcWidth, int srcHeight, int destWidth,
                         int destHeight);

// Test hooks. TreatDevicesAsPrinters(true) makes every device take the
// printer's path. OverrideDeviceBitmapLimit caps the bytes of the temporary
// device bitmaps DrawDib makes (0 restores the normal cap), so tests can make
// them fail the way an exhausted machine would.
void TreatDevicesAsPrinters(bool on);
void OverrideDeviceBitmapLimit(std::size_t bytes);
