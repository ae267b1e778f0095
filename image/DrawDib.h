// Draws a rectangle of a picture, scaled, onto any painter's device: work area,
// memory picture, print preview or printer.
#pragma once

#include <QPainter>

#include "image/Dib.h"

// The four raster operations the program uses; callers of DrawDib pass SrcCopy.
enum class TRasterOp { SrcCopy, SrcAnd, SrcInvert, DstInvert };

// Source y counts rows from the picture's bottom line; destination coordinates
// are the device's, y downwards. Returns false with *message set only when the
// last fallback fails (the device messages).
bool DrawDib(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture, int srcX,
             int srcY, int srcWidth, int srcHeight, bool halftoneAllowed, TRasterOp rop = TRasterOp::SrcCopy,
             bool useOwnPalette = false, TPaletteHandle palette = nullptr, TMessage* message = nullptr);

// Row-by-row nearest-neighbour drawing; topRow counts from the picture's top line.
void DrawDibRows24(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
                   int srcX, int topRow, int srcWidth, int srcHeight);
void DrawDibRows8(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
                  int srcX, int topRow, int srcWidth, int srcHeight);
