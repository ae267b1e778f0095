/*
 * Tests DrawDib, which paints a rectangle of a picture through a QPainter, and the paths it
 * chooses between. These are exact row drawing for 8- and 24-bit pictures, ClipDrawDibRects
 * trimming the source to the picture and shrinking the destination in proportion, halftoning on an
 * 8-bit screen, a stretched transfer on printers and for 1- and 4-bit pictures, and
 * ResampleDibToDevice when the device cannot take the source window. Screen depth, printer
 * treatment and the device bitmap limit are overridden in each test and cleared in TearDown.
 * Expected colours come from getpixel through PictureRgb and are compared on QImage targets
 * prefilled with kUntouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <QPicture>

#include "image/DibImage.h"
#include "image/DrawDib.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"

namespace {

// The fill colour of every target, marking the pixels the drawing must leave alone.
const QRgb kUntouched = qRgb(1, 2, 3);

QImage Target(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, format);
  img.fill(kUntouched);
  return img;
}

// Colour of picture pixel (x, line from the top); indexed pictures through
// their table. Outside the picture: black for 24 bits, entry 0 for indexed.
QRgb PictureRgb(const TDib& d, int64_t x, int64_t lineFromTop) {
  const bool inside = x >= 0 && x < DibWidth(d) && lineFromTop >= 0 && lineFromTop < DibHeight(d);
  // getpixel counts rows from the bottom, so line l from the top is row height - 1 - l; any pixel
  // outside the picture reads as value 0.
  const uint32_t v = inside ? getpixel(d, int(x), DibHeight(d) - 1 - int(lineFromTop)) : 0;
  // For indexed pictures the value is a position in the table, and TRgbQuad stores blue, green and
  // red in that order.
  if (DibBitCount(d) <= 8) {
    const TRgbQuad q = DibColors(d)[v];
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  // 24-bit values pack red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to 7.
  return qRgb((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

// Checks the row drawing's rule over the whole target: inside the destination
// rectangle column i shows source column sw*i/dw + sx and row r line
// sh*r/dh + topRow; everything outside the rectangle is untouched.
void ExpectRowMapped(const QImage& target, const TDib& pic, int dx, int dy, int dw, int dh, int sx,
                     int topRow, int sw, int sh) {
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x) {
      const int i = x - dx, r = y - dy;
      QRgb expected = kUntouched;
      if (i >= 0 && i < dw && r >= 0 && r < dh) {
        // 64-bit products keep sw * i from overflowing on large rectangles; for example, sw 100,
        // dw 300 and i 151 give column 50.
        const int64_t col = int64_t(sw) * i / dw + sx, line = int64_t(sh) * r / dh + topRow;
        expected = (col < 0 || col >= DibWidth(pic)) && DibBitCount(pic) == 24 ? qRgb(0, 0, 0)
                                                                               : PictureRgb(pic, col, line);
      }
      ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << "," << y;
    }
}

class DrawDibTest : public ::testing::Test {
 protected:
  // Zero and false clear the overrides, so the next test sees the real device.
  void TearDown() override {
    OverrideScreenBitsPerPixel(0);
    TreatDevicesAsPrinters(false);
    OverrideDeviceBitmapLimit(0);
  }
  // Draws with DrawDib and returns what it reported.
  static bool Draw(QImage& target, int dx, int dy, int dw, int dh, const TDib& pic, int sx, int sy, int sw,
                   int sh, bool halftone = true, TRasterOp rop = TRasterOp::SrcCopy,
                   TMessage* message = nullptr) {
    QPainter p(&target);
    return DrawDib(p, dx, dy, dw, dh, pic, sx, sy, sw, sh, halftone, rop, false, nullptr, message);
  }
};

}  // namespace

TEST_F(DrawDibTest, OneToOneEqualsThePictureOnEveryTargetFormat) {
  OverrideScreenBitsPerPixel(24);
  TDibOwner pic = RandomDib24(37, 23, 1);  // odd width: padded rows
  for (QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_ARGB32_Premultiplied}) {
    QImage target = Target(37, 23, format);
    EXPECT_TRUE(Draw(target, 0, 0, 37, 23, *pic, 0, 0, 37, 23));
    // Reads the target back as a 24-bit picture so its pixels can be compared byte for byte with
    // the source.
    TDibOwner back(QImageToDib24(target));
    EXPECT_TRUE(SamePixels(*back, *pic)) << format;
  }
  QImage offset = Target(50, 40);
  // The same picture drawn at (5, 7) on a larger target must leave the border around it untouched.
  Draw(offset, 5, 7, 37, 23, *pic, 0, 0, 37, 23);
  ExpectRowMapped(offset, *pic, 5, 7, 37, 23, 0, 0, 37, 23);
}

TEST_F(DrawDibTest, RowDrawingMapsColumnsAndRowsByIntegerDivision) {
  OverrideScreenBitsPerPixel(32);
  const struct {
    int pw, ph, dw, dh;
  } cases[] = {
      {100, 20, 300, 60},  // enlarging: column i shows i div 3
      {300, 60, 100, 20},  // shrinking: column i shows 3 x i
      {7, 5, 19, 3},       // uneven factors, mixed
  };
  for (const auto& c : cases) {
    TDibOwner pic = RandomDib24(c.pw, c.ph, 2);
    QImage target = Target(c.dw + 4, c.dh + 4);
    Draw(target, 2, 2, c.dw, c.dh, *pic, 0, 0, c.pw, c.ph);
    ExpectRowMapped(target, *pic, 2, 2, c.dw, c.dh, 0, 0, c.pw, c.ph);
  }
  TDibOwner pic = RandomDib24(100, 20, 3);
  QImage target = Target(300, 20);
  Draw(target, 0, 0, 300, 20, *pic, 0, 0, 100, 20);
  // 299 * 100 / 300 is 99, so the last column shows the last picture column; 151 * 100 / 300 is
  // 50.
  EXPECT_EQ(target.pixel(299, 0), PictureRgb(*pic, 99, 0));
  EXPECT_EQ(target.pixel(151, 0), PictureRgb(*pic, 50, 0));
}

TEST(ClipDrawDibRects, ShrinksTheDestinationInProportionRoundingHalfToEven) {
  const struct {
    const char* what;
    TDrawDibRects in, out;
  } cases[] = {
      // picture 100 x 80; rects are {dx, dy, dw, dh, sx, sy, sw, sh}
      {"nothing to clip", {3, 4, 50, 40, 10, 20, 60, 50}, {3, 4, 50, 40, 10, 20, 60, 50}},
      {"right, 100.5 -> 100", {0, 0, 201, 80, 50, 0, 100, 80}, {0, 0, 100, 80, 50, 0, 50, 80}},
      {"right, 101.5 -> 102", {0, 0, 203, 80, 50, 0, 100, 80}, {0, 0, 102, 80, 50, 0, 50, 80}},
      {"below the bottom line", {5, 9, 100, 80, 0, -10, 100, 40}, {5, 9, 100, 60, 0, 0, 100, 30}},
      {"bottom, 12.5 -> 12", {0, 0, 100, 25, 0, -5, 100, 10}, {0, 0, 100, 12, 0, 0, 100, 5}},
      {"top keeps the bottom edge", {0, 10, 100, 40, 0, 60, 100, 40}, {0, 30, 100, 20, 0, 60, 100, 20}},
      {"left, 7.5 -> 8", {0, 0, 10, 80, -1, 0, 4, 80}, {2, 0, 8, 80, 0, 0, 3, 80}},
      {"left", {0, 0, 100, 80, -10, 0, 50, 80}, {20, 0, 80, 80, 0, 0, 40, 80}},
      {"both sides", {0, 0, 200, 80, -50, 0, 200, 80}, {50, 0, 100, 80, 0, 0, 100, 80}},
  };
  for (const auto& c : cases) {
    TDrawDibRects r = c.in;
    // Clipping uses the picture's 100 x 80 size. sy counts lines from the bottom, so cutting below
    // keeps dy, and cutting above moves dy down by the height lost. In the first right case 50 of
    // 100 source columns remain, so dw becomes 201 * 50 / 100 = 100.5, rounded to the even 100.
    ASSERT_TRUE(ClipDrawDibRects(r, 100, 80)) << c.what;
    const TDrawDibRects& e = c.out;
    EXPECT_EQ((std::vector<int>{r.destX, r.destY, r.destWidth, r.destHeight, r.srcX, r.srcY, r.srcWidth,
                                r.srcHeight}),
              (std::vector<int>{e.destX, e.destY, e.destWidth, e.destHeight, e.srcX, e.srcY, e.srcWidth,
                                e.srcHeight}))
        << c.what;
  }
}

TEST(ClipDrawDibRects, EmptyRectanglesDrawNothingInsteadOfDividingByZero) {
  const TDrawDibRects cases[] = {
      {0, 0, 10, 10, 100, 0, 10, 10},  // right of the picture
      {0, 0, 10, 10, 0, 80, 10, 10},   // above it
      {0, 0, 10, 10, 0, -10, 10, 10},  // below it
      {0, 0, 10, 10, -10, 0, 10, 10},  // left of it
      {0, 0, 10, 10, 0, 0, 0, 10},    {0, 0, 10, 10, 0, 0, 10, 0},  {0, 0, 0, 10, 0, 0, 10, 10},
      {0, 0, 10, -1, 0, 0, 10, 10},   {0, 0, 1, 10, 0, 0, 300, 10},  // rounds to width 0
  };
  // Each rectangle is either empty after clipping or has a zero or negative side. The last one
  // keeps 100 visible columns, so its width 1 * 100 / 300 rounds to 0.
  for (TDrawDibRects r : cases) EXPECT_FALSE(ClipDrawDibRects(r, 100, 80)) << r.srcX << "," << r.srcY;
}

TEST_F(DrawDibTest, ClippedSourceDrawsASmallerDestination) {
  OverrideScreenBitsPerPixel(24);
  TDibOwner pic = RandomDib24(100, 80, 4);
  {  // past the right edge: 100 of 150 source columns, two thirds of 150 dest columns
    QImage target = Target(160, 90);
    Draw(target, 0, 0, 150, 80, *pic, 50, 0, 75, 80);
    ExpectRowMapped(target, *pic, 0, 0, 100, 80, 50, 0, 50, 80);
  }
  {  // below the bottom line: same dest y, a shorter destination
    QImage target = Target(100, 100);
    Draw(target, 0, 10, 100, 80, *pic, 0, -20, 100, 80);
    ExpectRowMapped(target, *pic, 0, 10, 100, 60, 0, 20, 100, 60);
  }
  {  // above the top line: the destination keeps its bottom edge
    QImage target = Target(100, 100);
    Draw(target, 0, 10, 100, 80, *pic, 0, 40, 100, 80);
    ExpectRowMapped(target, *pic, 0, 50, 100, 40, 0, 0, 100, 40);
  }
}

TEST_F(DrawDibTest, RowsOutsideThePictureAreBlackOrEntryZero) {
  TDibOwner pic24 = RandomDib24(10, 10, 5);
  TDibOwner pic8 = RandomDib(10, 10, 8, 6);
  DibColors(*pic8)[0] = TRgbQuad{40, 50, 60, 0};  // entry 0 is not black
  for (const TDib* pic : {&pic24.get(), &pic8.get()}) {
    // 1:2 enlargement of a source window reaching out on every side.
    QImage target = Target(30, 30);
    QPainter p(&target);
    // Calls the row routines directly, so the source window can reach past every side of the
    // picture.
    if (DibBitCount(*pic) == 24)
      DrawDibRows24(p, 1, 1, 28, 28, *pic, -3, -2, 14, 14);
    else
      DrawDibRows8(p, 1, 1, 28, 28, *pic, -3, -2, 14, 14);
    p.end();
    ExpectRowMapped(target, *pic, 1, 1, 28, 28, -3, -2, 14, 14);
    // Target (1, 1) maps to source column -3, which is outside the picture. It must show black for
    // 24 bits, and otherwise entry 0, which is blue 40, green 50, red 60.
    EXPECT_EQ(target.pixel(1, 1), DibBitCount(*pic) == 24 ? qRgb(0, 0, 0) : qRgb(60, 50, 40));
  }
  // A depth that does not match the routine draws nothing.
  QImage target = Target(10, 10);
  QPainter p(&target);
  DrawDibRows8(p, 0, 0, 10, 10, *pic24, 0, 0, 10, 10);
  DrawDibRows24(p, 0, 0, 10, 10, *pic8, 0, 0, 10, 10);
  p.end();
  // Both mismatched calls must leave every target pixel untouched.
  EXPECT_EQ(target, Target(10, 10));
}

TEST_F(DrawDibTest, EightBitPictureGoesThroughItsColourTable) {
  OverrideScreenBitsPerPixel(24);
  TDibOwner pic = RandomDib(13, 9, 8, 7);
  QImage target = Target(40, 30);
  // 13 x 9 is drawn into 39 x 27, so each picture pixel covers a 3 x 3 block.
  Draw(target, 1, 2, 39, 27, *pic, 0, 0, 13, 9);
  ExpectRowMapped(target, *pic, 1, 2, 39, 27, 0, 0, 13, 9);
}

TEST_F(DrawDibTest, LargeDestinationsAreDrawnInBandsAndOnlyWhereVisible) {
  OverrideScreenBitsPerPixel(24);
  TDibOwner pic = RandomDib24(50, 40, 8);
  // 20000 x 16000 would need about 1 GB at once; the device shows a window of it.
  QImage target = Target(64, 48);
  QPainter p(&target);
  // Target pixel (x, y) is drawing point (x + 9000, y + 7000), deep inside the 20000 x 16000
  // destination.
  p.translate(-9000, -7000);
  DrawDib(p, 0, 0, 20000, 16000, *pic, 0, 0, 50, 40, true);
  p.end();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(target.pixel(x, y),
                PictureRgb(*pic, int64_t(x + 9000) * 50 / 20000, int64_t(y + 7000) * 40 / 16000));
}

TEST_F(DrawDibTest, EightBitScreenDithersAtDisplayScaleThenCopies) {
  OverrideScreenBitsPerPixel(8);
  TDibOwner pic = RandomDib24(100, 60, 9);
  {  // shrinking by 2: dithered to 50 x 30, then the copy's (5, 3) window 1:1
    TDib copy;
    // Expected pixels come from a dithered 50 x 30 copy, made at the display scale the drawing
    // below works at.
    DIBHalftoneDIBXY(copy, *pic, 50, 30);
    TDibOwner owner(copy);
    QImage target = Target(30, 20);
    Draw(target, 3, 4, 25, 15, *pic, 10, 6, 50, 30);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool inside = x >= 3 && x < 28 && y >= 4 && y < 19;
        const QRgb expected = inside ? PictureRgb(copy, 5 + x - 3, 30 - 3 - 15 + y - 4) : kUntouched;
        ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
      }
  }
  {  // not shrinking: dithered at its own size, the source window stretched
    TDib copy;
    DIBHalftoneDIB(copy, *pic);
    TDibOwner owner(copy);
    QImage target = Target(100, 60);
    Draw(target, 0, 0, 100, 60, *pic, 0, 0, 100, 60);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_EQ(target.pixel(x, y), PictureRgb(copy, x, y));
    QImage doubled = Target(40, 40);
    Draw(doubled, 0, 0, 40, 40, *pic, 0, 40, 20, 20);  // the top-left 20 x 20, twice as large
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(doubled.pixel(x, y), PictureRgb(copy, x / 2, y / 2));
  }
  {  // halftoning not allowed: the exact row drawing
    QImage target = Target(100, 60);
    // With halftoning off, the 8-bit screen gets the same exact mapping as deeper screens.
    Draw(target, 0, 0, 100, 60, *pic, 0, 0, 100, 60, false);
    ExpectRowMapped(target, *pic, 0, 0, 100, 60, 0, 0, 100, 60);
  }
}

TEST_F(DrawDibTest, PrintersAndOtherDepthsTakeTheStretchedTransfer) {
  OverrideScreenBitsPerPixel(24);
  TreatDevicesAsPrinters(true);
  TDibOwner pic = RandomDib24(20, 16, 10);
  QImage target = Target(24, 20);
  // The 10 x 8 window at (4, 2) from the bottom, doubled.
  EXPECT_TRUE(Draw(target, 2, 2, 20, 16, *pic, 4, 2, 10, 8));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool inside = x >= 2 && x < 22 && y >= 2 && y < 18;
      ASSERT_EQ(target.pixel(x, y),
                inside ? PictureRgb(*pic, 4 + (x - 2) / 2, 16 - 2 - 8 + (y - 2) / 2) : kUntouched);
    }
  TreatDevicesAsPrinters(false);
  for (int bits : {1, 4}) {  // no row drawing for these on any device
    TDibOwner indexed = RandomDib(21, 11, bits, 11);
    QImage one = Target(21, 11);
    // 1- and 4-bit pictures drawn at 1:1 must match their colour tables.
    EXPECT_TRUE(Draw(one, 0, 0, 21, 11, *indexed, 0, 0, 21, 11));
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 21; ++x) ASSERT_EQ(one.pixel(x, y), PictureRgb(*indexed, x, y)) << bits;
  }
}

TEST_F(DrawDibTest, DrawsOnRecordingDevicesToo) {
  OverrideScreenBitsPerPixel(24);
  TDibOwner pic = RandomDib24(17, 9, 12);
  QPicture recording;
  {
    QPainter p(&recording);
    // The drawing is recorded here, then replayed on an image, and the replay must give the same
    // row mapping.
    DrawDib(p, 0, 0, 34, 18, *pic, 0, 0, 17, 9, true);
  }
  QImage target = Target(34, 18);
  {
    QPainter p(&target);
    recording.play(&p);
  }
  ExpectRowMapped(target, *pic, 0, 0, 34, 18, 0, 0, 17, 9);
}

TEST_F(DrawDibTest, RasterOperationsCombineWithTheDestinationAndStateIsRestored) {
  OverrideScreenBitsPerPixel(24);
  TreatDevicesAsPrinters(true);
  TDibOwner pic = RandomDib24(8, 6, 13);
  TDibOwner under = RandomDib24(8, 6, 14);
  const struct {
    TRasterOp rop;
    QRgb (*combine)(QRgb s, QRgb d);
  } cases[] = {
      {TRasterOp::SrcCopy, [](QRgb s, QRgb) { return s; }},
      {TRasterOp::SrcAnd, [](QRgb s, QRgb d) { return s & d; }},
      {TRasterOp::SrcInvert, [](QRgb s, QRgb d) { return s ^ d; }},
      {TRasterOp::DstInvert, [](QRgb, QRgb d) { return ~d; }},
  };
  for (const auto& c : cases) {
    QImage target(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) target.setPixel(x, y, PictureRgb(*under, x, y));
    QPainter p(&target);
    // Smooth scaling and Multiply are set so the test can check that DrawDib puts the painter's
    // own state back after its raster operation.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    DrawDib(p, 0, 0, 8, 6, *pic, 0, 0, 8, 6, true, c.rop);
    EXPECT_TRUE(p.testRenderHint(QPainter::SmoothPixmapTransform));
    EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_Multiply);
    p.end();
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(target.pixel(x, y) & 0xffffff,
                  c.combine(PictureRgb(*pic, x, y), PictureRgb(*under, x, y)) & 0xffffff)
            << int(c.rop) << " at " << x << "," << y;
  }
}

TEST(ResampleDibToDevice, FollowsTheEndpointIndexFormulas) {
  const struct { int dw, dh; } sizes[] = {{7, 5}, {40, 30}, {1, 5}, {30, 1}, {1, 1}};
  for (int bits : {1, 4, 8, 24}) {
    TDibOwner pic = bits == 24 ? RandomDib24(31, 23, 15) : RandomDib(31, 23, bits, 15);
    for (const auto& s : sizes) {
      const int sx = 3, sy = 2, sw = 20, sh = 15;
      // The formulas map the first and last destination pixel to the first and last source pixel:
      // for dw 7 and sw 20, x 6 gives 19 * 6 / 6 + 3 = 22, the window's last column.
      TDibOwner copy(ResampleDibToDevice(*pic, sx, sy, sw, sh, s.dw, s.dh));
      ASSERT_TRUE(copy);
      ASSERT_EQ(DibBitCount(*copy), bits);
      // The colour table must be carried over unchanged.
      EXPECT_EQ(std::memcmp(DibColors(*copy), DibColors(*pic), sizeof(TRgbQuad) * DibTableSize(*pic)), 0);
      for (int y = 0; y < s.dh; ++y)
        for (int x = 0; x < s.dw; ++x) {
          // A one-pixel side takes the rectangle's first column / bottom row.
          const int col = s.dw > 1 ? (sw - 1) * x / (s.dw - 1) + sx : sx;
          const int row = s.dh > 1 ? (sh - 1) * y / (s.dh - 1) + sy : sy;
          ASSERT_EQ(getpixel(*copy, x, y), getpixel(*pic, col, row))
              << bits << " bits, " << s.dw << "x" << s.dh << " at " << x << "," << y;
        }
    }
  }
  // Other depths give a blank copy of the right size.
  TDib deep;
  newdib(deep, 4, 4, 32, nullptr, 0);
  TDibOwner deepOwner(deep);
  // A 32-bit source filled with 0xff must still give a zero pixel in the copy.
  std::memset(deep.Bits, 0xff, deep.Info->biSizeImage);
  TDibOwner blank(ResampleDibToDevice(deep, 0, 0, 4, 4, 3, 3));
  ASSERT_TRUE(blank);
  EXPECT_EQ(getpixel(*blank, 1, 1), 0u);
}

TEST_F(DrawDibTest, FallbacksAndTheDeviceMessages) {
  OverrideScreenBitsPerPixel(24);
  TreatDevicesAsPrinters(true);
  TDibOwner pic = RandomDib24(64, 64, 16);
  {  // the source window does not fit, the device-sized copy does
    // 1024 bytes fit a 16 x 16 copy at 4 bytes a pixel but not the 64 x 64 source window, so
    // DrawDib must fall back to the device-sized copy.
    OverrideDeviceBitmapLimit(16 * 16 * 4);
    QImage target = Target(16, 16);
    TMessage m;
    EXPECT_TRUE(Draw(target, 0, 0, 16, 16, *pic, 0, 0, 64, 64, true, TRasterOp::SrcCopy, &m));
    EXPECT_TRUE(m.text.isEmpty());
    TDibOwner expected(ResampleDibToDevice(*pic, 0, 0, 64, 64, 16, 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(target.pixel(x, y), PictureRgb(*expected, x, y));
  }
  {  // no device bitmap at all
    // 16 bytes fit no bitmap, so drawing must fail, set the message and leave the target
    // untouched.
    OverrideDeviceBitmapLimit(16);
    QImage target = Target(16, 16);
    TMessage m;
    EXPECT_FALSE(Draw(target, 0, 0, 16, 16, *pic, 0, 0, 64, 64, true, TRasterOp::SrcCopy, &m));
    EXPECT_EQ(m.text, QStringLiteral("Konnte Bitmap nicht erzeugen!"));
    EXPECT_TRUE(m.title.isEmpty());
    EXPECT_EQ(target, Target(16, 16));
    // Cleared here so the remaining blocks run without a limit.
    OverrideDeviceBitmapLimit(0);
  }
  {  // rows of a depth the device cannot read
    TDib odd;
    newdib(odd, 4, 4, 32, nullptr, 0);
    TDibOwner oddOwner(odd);
    // The header now claims 16 bits, a depth none of the drawing paths handles.
    odd.Info->biBitCount = 16;
    QImage target = Target(4, 4);
    TMessage m;
    EXPECT_FALSE(Draw(target, 0, 0, 4, 4, odd, 0, 0, 4, 4, true, TRasterOp::SrcCopy, &m));
    EXPECT_EQ(m.text, QStringLiteral("Das Gerät unterstützt die Funtkion setdibits nicht!"));
    // Restores the depth the picture was created with before its owner frees it.
    odd.Info->biBitCount = 32;
  }
  {  // a painter that cannot draw
    // This painter was never begun on a device.
    QPainter inactive;
    TMessage m;
    EXPECT_FALSE(
        DrawDib(inactive, 0, 0, 8, 8, *pic, 0, 0, 64, 64, true, TRasterOp::SrcCopy, false, nullptr, &m));
    EXPECT_EQ(m.text, QStringLiteral("Das Gerät unterstützt die Funktion StretchBlt nicht!"));
  }
  {  // an empty picture or rectangle is no failure
    QImage target = Target(4, 4);
    EXPECT_TRUE(Draw(target, 0, 0, 4, 4, TDib{}, 0, 0, 4, 4));
    // sx 70 lies past the 64-column picture, so there is nothing to draw, which still counts as
    // success.
    EXPECT_TRUE(Draw(target, 0, 0, 4, 4, *pic, 70, 0, 4, 4));
    EXPECT_EQ(target, Target(4, 4));
  }
}

TEST(ScreenBitsPerPixel, CanBeInjected) {
  OverrideScreenBitsPerPixel(8);
  EXPECT_EQ(ScreenBitsPerPixel(), 8);
  OverrideScreenBitsPerPixel(0);
  // With the override cleared, the real screen depth is reported, and it is expected to be deeper
  // than 8.
  EXPECT_GT(ScreenBitsPerPixel(), 8);
}
