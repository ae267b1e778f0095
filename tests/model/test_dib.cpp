/*
 * Tests the DIB helpers. newdib gives zeroed rows padded to four bytes, copies colour entries on
 * request and refuses sizes it cannot hold. deldib accepts an empty record, and MakeDIBCopy makes
 * a copy that outlives its source or reports a memory message. TDibOwner hands its picture on by
 * move.
 */
#include <gtest/gtest.h>

#include "image/Rastiq.h"
#include "model/Dib.h"
#include "support/DibTestUtil.h"

// A 32-bit picture expects 0, as 2^32 does not fit an int32_t, and only pictures of up to 8 bits
// expect a table of that many entries.
TEST(DibColorCount, IsTwoToTheBitCountIn32Bits) {
  const struct {
    int bits;
    int32_t colours;
  } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 16777216}, {32, 0}};
  for (const auto& c : cases) {
    TDibOwner d([&] {
      TDib t;
      newdib(t, 3, 2, c.bits, nullptr, 0);
      return t;
    }());
    ASSERT_TRUE(d) << c.bits;
    EXPECT_EQ(DibColorCount(*d), c.colours) << c.bits;
    EXPECT_EQ(DibTableSize(*d), c.bits <= 8 ? c.colours : 0) << c.bits;
  }
}

// Row bytes are width times bits rounded up to a multiple of 4: 5 x 24 = 15 bytes gives 16, 9 x 4
// = 36 bits needs 5 bytes and gives 8, and 33 x 1 = 33 bits gives 8.
TEST(Newdib, RowsArePaddedToFourAndStartAtZero) {
  const struct {
    int w, bits, rowBytes;
  } cases[] = {{1, 24, 4}, {2, 24, 8}, {3, 24, 12}, {5, 24, 16}, {1, 8, 4},
               {5, 8, 8},  {9, 4, 8},  {33, 1, 8},  {3, 32, 12}};
  for (const auto& c : cases) {
    TDib d;
    newdib(d, c.w, 7, c.bits, nullptr, 0);
    TDibOwner owner(d);
    ASSERT_NE(d.Bits, nullptr);
    EXPECT_EQ(d.RowBytes, c.rowBytes) << c.w << "x" << c.bits;
    EXPECT_EQ(DibWidth(d), c.w);
    EXPECT_EQ(DibHeight(d), 7);
    EXPECT_EQ(DibBitCount(d), c.bits);
    // The image size is the height times the padded row, e.g. 7 x 16 = 112 for width 5 at 24 bits.
    EXPECT_EQ(d.Info->biSizeImage, uint32_t(7 * c.rowBytes));
    for (uint32_t i = 0; i < d.Info->biSizeImage; ++i) ASSERT_EQ(d.Bits[i], 0);
  }
}

TEST(Newdib, CopiesTheRequestedColourEntries) {
  TDib src;
  newdib(src, 2, 2, 8, nullptr, 0);
  TDibOwner srcOwner(src);
  for (int i = 0; i < 256; ++i) DibColors(src)[i] = TRgbQuad{uint8_t(i), uint8_t(255 - i), 7, 0};
  TDib d;
  // Only entries 0 to 2 come from the source, whose 256 entries all differ so the copied ones
  // show.
  newdib(d, 2, 2, 8, src.Info, 3);
  TDibOwner owner(d);
  EXPECT_EQ(DibColors(d)[2].rgbBlue, 2);
  EXPECT_EQ(DibColors(d)[2].rgbGreen, 253);
  EXPECT_EQ(DibColors(d)[3].rgbBlue, 0);  // beyond the count: untouched
}

// Zero or negative sides, a side above kMaxDibSide, totals in the billions of bytes, bit count 7
// and the largest ints must each leave Bits null, and deldib must still take the record.
TEST(Newdib, AbsurdSizesGiveNoPicture) {
  const struct {
    int w, h, bits;
  } cases[] = {{0, 10, 24},        {10, 0, 24},        {-5, 10, 24},
               {10, -5, 24},       {60000, 60000, 24}, {kMaxDibSide + 1, 1, 24},
               {30000, 30000, 32}, {10, 10, 7},        {INT32_MAX, INT32_MAX, 24}};
  for (const auto& c : cases) {
    TDib d;
    newdib(d, c.w, c.h, c.bits, nullptr, 0);
    EXPECT_EQ(d.Bits, nullptr) << c.w << "x" << c.h << "x" << c.bits;
    deldib(d);
  }
}

TEST(Deldib, AcceptsTheAllZeroRecord) { deldib(TDib{}); }

TEST(MakeDIBCopy, EmptySourceGivesEmptyCopyAndNoMessage) {
  TMessage m;
  const TDib copy = MakeDIBCopy(TDib{}, &m);
  EXPECT_EQ(copy.Bits, nullptr);
  EXPECT_TRUE(m.text.isEmpty());
}

TEST(MakeDIBCopy, Deep24BitCopyHasNoTableAndOwnMemory) {
  // Released from its owner so the test can free the source while the copy is still in use.
  TDib src = RandomDib24(5, 3, 1).release();
  TDibOwner copy(MakeDIBCopy(src));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(SamePixels(src, *copy));
  EXPECT_EQ(DibTableSize(*copy), 0);
  const std::vector<uint8_t> before(copy->Bits, copy->Bits + copy->Info->biSizeImage);
  deldib(src);  // the copy must survive its source
  EXPECT_EQ(std::vector<uint8_t>(copy->Bits, copy->Bits + copy->Info->biSizeImage), before);
}

TEST(MakeDIBCopy, EightBitCopyKeepsItsColourTable) {
  TDib src;
  newdib(src, 3, 3, 8, nullptr, 0);
  TDibOwner srcOwner(src);
  for (int i = 0; i < 256; ++i) DibColors(src)[i] = TRgbQuad{uint8_t(i), 1, 2, 0};
  src.Bits[4] = 77;
  TDibOwner copy(MakeDIBCopy(src));
  ASSERT_TRUE(copy);
  EXPECT_EQ(DibBitCount(*copy), 8);
  EXPECT_EQ(DibColors(*copy)[255].rgbBlue, 255);
  EXPECT_EQ(copy->Bits[4], 77);
}

TEST(MakeDIBCopy, ThirtyTwoBitCopyGetsNoTable) {
  TDib src;
  newdib(src, 2, 2, 32, nullptr, 0);
  TDibOwner srcOwner(src);
  TDibOwner copy(MakeDIBCopy(src));
  ASSERT_TRUE(copy);
  EXPECT_EQ(DibBitCount(*copy), 32);
  EXPECT_EQ(DibTableSize(*copy), 0);
}

TEST(MakeDIBCopy, OutOfMemoryReportsTheMessage) {
  TDibOwner src = SolidDib24(100, 100, 1, 2, 3);
  TMessage m;
  TDib copy;
  {
    // 1000 bytes is far below the 30000 a 100 x 100 24-bit picture needs, so the copy fails; the
    // limit lives only inside this block.
    const TAllocationLimit limit(1000);
    copy = MakeDIBCopy(*src, &m);
  }
  EXPECT_EQ(copy.Bits, nullptr);
  EXPECT_EQ(m.text, QStringLiteral("Error: Not enough memory for this function!!!"));
  EXPECT_TRUE(m.title.isEmpty());  // the program's default title
}

TEST(TDibOwner, MovesOwnershipAndFreesOnce) {
  TDibOwner a = SolidDib24(4, 4, 9, 9, 9);
  const uint8_t* bits = a->Bits;
  TDibOwner b(std::move(a));
  // A moved-from owner tests false, and the pixel memory moves with the owner.
  EXPECT_FALSE(a);
  EXPECT_EQ(b->Bits, bits);
  TDibOwner c;
  c = std::move(b);
  EXPECT_EQ(c->Bits, bits);
  c.reset(SolidDib24(1, 1, 0, 0, 0).release());  // frees the 4 x 4 first; the sanitizer build checks it
  EXPECT_EQ(DibWidth(*c), 1);
}
