#include "image/DrawDib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QPaintEngine>
#include <QScreen>

#include "image/Rastiq.h"

namespace {

bool g_treatAsPrinter = false;
std::size_t g_deviceBitmapLimit = 0;  // 0: kMaxDibBytes

// Row drawing assembles its lines into images of about this size, so a huge
// destination never needs one huge temporary.
constexpr std::size_t kBandBytes = std::size_t(4) << 20;

std::size_t DeviceBitmapLimit() { return g_deviceBitmapLimit ? g_deviceBitmapLimit : kMaxDibBytes; }

bool FitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// Proportions are rounded to the nearest integer, halves to even.
int64_t RoundHalfEven(double v) {
  const double r = std::nearbyint(v);
  if (r <= double(INT64_MIN) || r >= double(INT64_MAX)) return r < 0 ? INT64_MIN : INT64_MAX;
  return int64_t(r);
}

// Printers, and the PDF writer, which pages like one: both take the picture
// once at its own size and scale it themselves.
bool IsPrinter(const QPainter& dc) {
  if (g_treatAsPrinter) return true;
  if (dc.device() && dc.device()->devType() == QInternal::Printer) return true;
  const QPaintEngine* engine = dc.paintEngine();
  return engine && engine->type() == QPaintEngine::Pdf;
}

// A device-compatible 32-bit image, or a null one when it exceeds the limit or
// memory runs out.
QImage MakeDeviceImage(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  if (std::size_t(w) * 4 > DeviceBitmapLimit() / std::size_t(h)) return {};
  return QImage(w, h, QImage::Format_RGB32);
}

// Writes the picture rectangle (x0, top row from the top line, w x h), which
// lies inside the picture, into the top-left corner of a 32-bit image.
// Returns false for depths the device layer cannot read.
bool WritePictureRect(const TDib& dib, int x0, int top, int w, int h, QImage& out) {
  const int bits = DibBitCount(dib);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  QRgb table[256] = {};
  const TRgbQuad* colors = DibColors(dib);
  for (int i = 0; i < DibTableSize(dib); ++i)
    table[i] = qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = DibLine(dib, top + y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int sx = x0 + x;
      switch (bits) {
        case 1:
          line[x] = table[(in[sx >> 3] >> (7 - (sx & 7))) & 1];
          break;
        case 4:
          line[x] = table[(sx & 1) ? (in[sx >> 1] & 0x0f) : (in[sx >> 1] >> 4)];
          break;
        case 8:
          line[x] = table[in[sx]];
          break;
        case 24: {
          const uint8_t* p = in + 3 * std::ptrdiff_t(sx);
          line[x] = qRgb(p[2], p[1], p[0]);
          break;
        }
        default: {
          const uint8_t* p = in + 4 * std::ptrdiff_t(sx);
          line[x] = qRgb(p[2], p[1], p[0]);
          break;
        }
      }
    }
  }
  return true;
}

// Maps a raster operation to the painter and switches smoothing off, so
// scaled pictures stay nearest-neighbour and 1:1 copies stay exact.
void ApplyRasterOp(QPainter& dc, TRasterOp rop) {
  dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QPaintEngine* engine = dc.paintEngine();
  const bool rasterOps = engine && engine->hasFeature(QPaintEngine::RasterOpModes);
  switch (rop) {
    case TRasterOp::SrcCopy:
      dc.setCompositionMode(QPainter::CompositionMode_Source);
      break;
    case TRasterOp::SrcAnd:
      if (rasterOps) dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      break;
    case TRasterOp::SrcInvert:
      if (rasterOps) dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
    case TRasterOp::DstInvert:
      if (rasterOps) dc.setCompositionMode(QPainter::RasterOp_NotDestination);
      break;
  }
}

// The stretched transfer: the source rectangle (y from the bottom line) onto
// the destination rectangle. The source is clipped to the picture first, the
// destination following in proportion. False when the temporary image cannot
// be made, the depth is not readable or the painter cannot draw.
bool StretchTransfer(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& dib,
                     int sx, int sy, int sw, int sh, TRasterOp rop) {
  if (!dib.Bits || sw <= 0 || sh <= 0 || destWidth <= 0 || destHeight <= 0) return false;
  const int pw = DibWidth(dib), ph = DibHeight(dib);
  const int64_t x0 = std::max<int64_t>(sx, 0), x1 = std::min<int64_t>(int64_t(sx) + sw, pw);
  const int64_t y0 = std::max<int64_t>(sy, 0), y1 = std::min<int64_t>(int64_t(sy) + sh, ph);
  if (x0 >= x1 || y0 >= y1) return true;  // nothing of the picture to show
  // Destination edges of the clipped rectangle; y runs the other way.
  const int64_t dx0 = destX + (x0 - sx) * destWidth / sw, dx1 = destX + (x1 - sx) * destWidth / sw;
  const int64_t dy0 = destY + (int64_t(sy) + sh - y1) * destHeight / sh;
  const int64_t dy1 = destY + (int64_t(sy) + sh - y0) * destHeight / sh;
  if (!FitsInt(dx0) || !FitsInt(dx1) || !FitsInt(dy0) || !FitsInt(dy1)) return false;
  if (dx0 >= dx1 || dy0 >= dy1) return true;

  const int w = int(x1 - x0), h = int(y1 - y0);
  QImage image = MakeDeviceImage(w, h);
  if (image.isNull() || !WritePictureRect(dib, int(x0), ph - int(y1), w, h, image)) return false;
  if (!dc.isActive()) return false;
  ApplyRasterOp(dc, rop);
  dc.drawImage(QRect(int(dx0), int(dy0), int(dx1 - dx0), int(dy1 - dy0)), image);
  return true;
}

// Destination columns [i0, i1) and rows [r0, r1) that can reach the device;
// the rest would be clipped away anyway. Without a plain integer translation
// the whole rectangle is kept.
void VisibleSpan(const QPainter& dc, int destX, int destY, int destWidth, int destHeight, int& i0, int& i1,
                 int& r0, int& r1) {
  i0 = 0, i1 = destWidth, r0 = 0, r1 = destHeight;
  const QPaintDevice* device = dc.device();
  // Only pixel devices have a fixed size; a recording grows with what is drawn.
  if (!device || device->devicePixelRatio() != 1.0) return;
  const int type = device->devType();
  if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) return;
  const QTransform t = dc.combinedTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()))
    return;
  const int64_t left = -int64_t(t.dx()) - destX, top = -int64_t(t.dy()) - destY;
  i0 = int(std::clamp<int64_t>(left, 0, destWidth));
  i1 = int(std::clamp<int64_t>(left + device->width(), i0, destWidth));
  r0 = int(std::clamp<int64_t>(top, 0, destHeight));
  r1 = int(std::clamp<int64_t>(top + device->height(), r0, destHeight));
}

// The row drawing for both depths; bpp is 3 (24-bit) or 1 (8-bit).
void DrawRows(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
              int srcX, int topRow, int srcWidth, int srcHeight, int bpp) {
  if (!picture.Bits || !dc.isActive() || destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
    return;
  const int pw = DibWidth(picture), ph = DibHeight(picture);
  int i0, i1, r0, r1;
  VisibleSpan(dc, destX, destY, destWidth, destHeight, i0, i1, r0, r1);
  if (i0 >= i1 || r0 >= r1) return;
  const int visible = i1 - i0;

  // Column map: byte offset in the source line, -1 where the column lies
  // outside the picture (that column stays black / index 0).
  std::vector<int> map(static_cast<std::size_t>(visible), -1);
  bool contiguous = true;
  int firstValid = -1, lastValid = -1;
  for (int i = i0; i < i1; ++i) {
    const int64_t col = int64_t(srcWidth) * i / destWidth + srcX;
    if (col < 0 || col >= pw) continue;
    const int k = i - i0;
    map[std::size_t(k)] = int(col) * bpp;
    if (firstValid >= 0 && (lastValid != k - 1 || map[std::size_t(k)] != map[std::size_t(lastValid)] + bpp))
      contiguous = false;
    if (firstValid < 0) firstValid = k;
    lastValid = k;
  }

  QImage::Format format = bpp == 3 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
  QList<QRgb> table;
  if (bpp == 1) {
    const TRgbQuad* colors = DibColors(picture);
    table.reserve(256);
    for (int i = 0; i < std::min(256, DibTableSize(picture)); ++i)
      table << qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
    while (table.size() < 256) table << qRgb(0, 0, 0);
  }

  const std::size_t lineBytes = std::size_t(visible) * std::size_t(bpp);
  std::vector<uint8_t> row(lineBytes, 0);  // the row buffer starts black / index 0
  int64_t previous = -1;                   // offset of the line now in the buffer; -1: none
  const int64_t lastOffset = int64_t(ph - 1) * picture.RowBytes;
  const int bandRows =
      int(std::clamp<std::size_t>(kBandBytes / std::max<std::size_t>(lineBytes, 1), 1, std::size_t(r1 - r0)));

  dc.save();
  ApplyRasterOp(dc, TRasterOp::SrcCopy);
  for (int band = r0; band < r1; band += bandRows) {
    const int rows = std::min(bandRows, r1 - band);
    QImage image(visible, rows, format);
    if (image.isNull()) break;  // out of memory: leave the rest undrawn
    if (bpp == 1) image.setColorTable(table);
    for (int r = band; r < band + rows; ++r) {
      const int64_t line = int64_t(srcHeight) * r / destHeight + topRow;
      const int64_t o = (int64_t(ph) - 1 - line) * picture.RowBytes;
      if (o < 0 || o > lastOffset) {
        std::fill(row.begin(), row.end(), uint8_t(0));
        previous = -1;  // the buffer no longer holds any source line
      } else if (o != previous && firstValid >= 0) {
        const uint8_t* src = picture.Bits + o;
        if (contiguous) {
          std::memcpy(row.data() + std::size_t(firstValid) * bpp, src + map[std::size_t(firstValid)],
                      std::size_t(lastValid - firstValid + 1) * bpp);
        } else if (bpp == 3) {
          for (int k = firstValid; k <= lastValid; ++k) {
            if (map[std::size_t(k)] < 0) continue;
            const uint8_t* p = src + map[std::size_t(k)];
            uint8_t* q = row.data() + std::size_t(k) * 3;
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
          }
        } else {
          for (int k = firstValid; k <= lastValid; ++k)
            if (map[std::size_t(k)] >= 0) row[std::size_t(k)] = src[map[std::size_t(k)]];
        }
        previous = o;
      }
      std::memcpy(image.scanLine(r - band), row.data(), lineBytes);
    }
    dc.drawImage(QPoint(destX + i0, destY + band), image);
  }
  dc.restore();
}

}  // namespace

namespace {
int g_screenBitsOverride = 0;
}

int ScreenBitsPerPixel() {
  if (g_screenBitsOverride > 0) return g_screenBitsOverride;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
  }
  return 24;
}

void OverrideScreenBitsPerPixel(int bitsPerPixel) { g_screenBitsOverride = bitsPerPixel; }

void TreatDevicesAsPrinters(bool on) { g_treatAsPrinter = on; }
void OverrideDeviceBitmapLimit(std::size_t bytes) { g_deviceBitmapLimit = bytes; }

bool ClipDrawDibRects(TDrawDibRects& r, int pictureWidth, int pictureHeight) {
  int64_t dx = r.destX, dy = r.destY, dw = r.destWidth, dh = r.destHeight;
  int64_t sx = r.srcX, sy = r.srcY, sw = r.srcWidth, sh = r.srcHeight;
  const auto empty = [&] { return dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0; };
  if (empty()) return false;
  if (pictureWidth < sx + sw) {  // right
    const int64_t nsw = pictureWidth - sx;
    dw = RoundHalfEven(double(dw) * double(nsw) / double(sw));
    sw = nsw;
    if (empty()) return false;
  }
  if (sy < 0) {  // bottom: the destination keeps its top edge
    dh = RoundHalfEven(double(dh) * double(sh + sy) / double(sh));
    sh += sy;
    sy = 0;
    if (empty()) return false;
  }
  if (pictureHeight < sy + sh) {  // top
    const int64_t nsh = pictureHeight - sy;
    const int64_t h = RoundHalfEven(double(dh) * double(nsh) / double(sh));
    dy += dh - h;
    dh = h;
    sh = nsh;
    if (empty()) return false;
  }
  if (sx < 0) {  // left
    const int64_t w = RoundHalfEven(double(dw) * double(sx + sw) / double(sw));
    dx += dw - w;
    dw = w;
    sw += sx;
    sx = 0;
    if (empty()) return false;
  }
  if (!FitsInt(dx) || !FitsInt(dy) || !FitsInt(dx + dw) || !FitsInt(dy + dh)) return false;
  r = TDrawDibRects{int(dx), int(dy), int(dw), int(dh), int(sx), int(sy), int(sw), int(sh)};
  return true;
}

TDib ResampleDibToDevice(const TDib& picture, int srcX, int srcY, int srcWidth, int srcHeight, int destWidth,
                         int destHeight) {
  TDib copy;
  if (!picture.Bits || destWidth <= 0 || destHeight <= 0) return copy;
  const int bits = DibBitCount(picture);
  const int32_t colors = DibColorCount(picture);
  newdib(copy, destWidth, destHeight, bits, picture.Info, colors > 0 && colors <= 256 ? colors : 0);
  if (!copy.Bits) return copy;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return copy;  // other depths stay blank

  const int pw = DibWidth(picture), ph = DibHeight(picture);
  // A one-pixel destination takes the first column / bottom row of the rectangle.
  std::vector<int> cols(static_cast<std::size_t>(destWidth));
  for (int x = 0; x < destWidth; ++x)
    cols[std::size_t(x)] = int(destWidth > 1 ? int64_t(srcWidth - 1) * x / (destWidth - 1) + srcX : srcX);
  for (int y = 0; y < destHeight; ++y) {
    const int64_t sr = destHeight > 1 ? int64_t(srcHeight - 1) * y / (destHeight - 1) + srcY : srcY;
    const bool rowInside = sr >= 0 && sr < ph;
    const uint8_t* in = rowInside ? picture.Bits + sr * picture.RowBytes : nullptr;
    uint8_t* out = copy.Bits + std::ptrdiff_t(y) * copy.RowBytes;
    for (int x = 0; x < destWidth; ++x) {
      const int sc = cols[std::size_t(x)];
      if (!in || sc < 0 || sc >= pw) continue;  // outside the picture: 0
      switch (bits) {
        case 1:
          setpixel(copy, x, y, getpixel(picture, sc, int(sr)));
          break;
        case 4: {
          const uint8_t b = in[sc / 2];
          const uint8_t nibble = (sc % 2 == 0) ? uint8_t(b >> 4) : uint8_t(b & 0x0f);
          out[x / 2] |= (x % 2 == 0) ? uint8_t(nibble << 4) : nibble;
          break;
        }
        case 8:
          out[x] = in[sc];
          break;
        default:
          std::memcpy(out + 3 * std::ptrdiff_t(x), in + 3 * std::ptrdiff_t(sc), 3);
          break;
      }
    }
  }
  return copy;
}

void DrawDibRows24(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
                   int srcX, int topRow, int srcWidth, int srcHeight) {
  if (DibBitCount(picture) != 24) return;
  DrawRows(dc, destX, destY, destWidth, destHeight, picture, srcX, topRow, srcWidth, srcHeight, 3);
}

void DrawDibRows8(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture,
                  int srcX, int topRow, int srcWidth, int srcHeight) {
  if (DibBitCount(picture) != 8) return;
  DrawRows(dc, destX, destY, destWidth, destHeight, picture, srcX, topRow, srcWidth, srcHeight, 1);
}

bool DrawDib(QPainter& dc, int destX, int destY, int destWidth, int destHeight, const TDib& picture, int srcX,
             int srcY, int srcWidth, int srcHeight, bool halftoneAllowed, TRasterOp rop,
             bool /*useOwnPalette*/, TPaletteHandle /*palette*/, TMessage* message) {
  if (!picture.Bits || !picture.Info) return true;
  const bool printer = IsPrinter(dc);
  const int pw = DibWidth(picture), ph = DibHeight(picture), bits = DibBitCount(picture);
  TDrawDibRects r{destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight};
  if (!ClipDrawDibRects(r, pw, ph)) return true;

  const bool active = dc.isActive();
  if (active) dc.save();
  bool ok = true;
  if (bits == 24 && ScreenBitsPerPixel() <= 8 && halftoneAllowed) {
    // Dither once at the size it is shown at, so shrinking does not mix the
    // dither pattern; then the copy goes to the device unscaled.
    const bool shrinking = r.srcWidth > r.destWidth || r.srcHeight > r.destHeight;
    TDib dithered;
    if (shrinking) {
      const int64_t w = RoundHalfEven(double(pw) * double(r.destWidth) / double(r.srcWidth));
      const int64_t h = RoundHalfEven(double(ph) * double(r.destHeight) / double(r.srcHeight));
      DIBHalftoneDIBXY(dithered, picture, int(std::min<int64_t>(w, INT_MAX)),
                       int(std::min<int64_t>(h, INT_MAX)));
    } else {
      DIBHalftoneDIB(dithered, picture);
    }
    TDibOwner copy(dithered);
    if (shrinking) {
      const int64_t cx = RoundHalfEven(double(DibWidth(*copy)) * double(r.srcX) / double(pw));
      const int64_t cy = RoundHalfEven(double(DibHeight(*copy)) * double(r.srcY) / double(ph));
      StretchTransfer(dc, r.destX, r.destY, r.destWidth, r.destHeight, *copy, int(cx), int(cy), r.destWidth,
                      r.destHeight, rop);
    } else {
      StretchTransfer(dc, r.destX, r.destY, r.destWidth, r.destHeight, *copy, r.srcX, r.srcY, r.srcWidth,
                      r.srcHeight, rop);
    }
  } else if (bits == 24 && !printer) {
    DrawDibRows24(dc, r.destX, r.destY, r.destWidth, r.destHeight, picture, r.srcX, ph - r.srcY - r.srcHeight,
                  r.srcWidth, r.srcHeight);
  } else if (bits == 8 && !printer) {
    DrawDibRows8(dc, r.destX, r.destY, r.destWidth, r.destHeight, picture, r.srcX, ph - r.srcY - r.srcHeight,
                 r.srcWidth, r.srcHeight);
  } else {
    bool done = StretchTransfer(dc, r.destX, r.destY, r.destWidth, r.destHeight, picture, r.srcX, r.srcY,
                                r.srcWidth, r.srcHeight, rop);
    // Every active painter takes picture rows; an inactive one takes nothing.
    const bool takesRows = active;
    if (!done && takesRows) {
      TDibOwner resampled(
          ResampleDibToDevice(picture, r.srcX, r.srcY, r.srcWidth, r.srcHeight, r.destWidth, r.destHeight));
      done = resampled && StretchTransfer(dc, r.destX, r.destY, r.destWidth, r.destHeight, *resampled, 0, 0,
                                          r.destWidth, r.destHeight, rop);
    }
    if (!done) {
      // Last resort: the whole picture in a device bitmap, stretch-copied.
      const char* failure = nullptr;
      QImage bitmap = MakeDeviceImage(pw, ph);
      if (bitmap.isNull()) {
        failure = msg::kCouldNotCreateBitmap;
      } else if (!WritePictureRect(picture, 0, 0, pw, ph, bitmap)) {
        failure = msg::kNoSetDIBits;
      } else if (!active) {
        failure = msg::kNoStretchBlt;
      } else {
        ApplyRasterOp(dc, rop);
        dc.drawImage(QRect(r.destX, r.destY, r.destWidth, r.destHeight), bitmap,
                     QRect(r.srcX, ph - r.srcY - r.srcHeight, r.srcWidth, r.srcHeight));
      }
      if (failure) {
        ok = false;
        if (message) *message = TMessage{QString(), QString::fromUtf8(failure), false};
      }
    }
  }
  if (active) dc.restore();
  return ok;
}
