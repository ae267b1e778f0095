/*
 * Tests the picture record helpers. These are newdib's row padding, its zeroed bits, its copy of
 * colour entries and its refusal of impossible sizes; the colour count and table size derived from
 * the depth; and deldib on empty records. They also cover MakeDIBCopy's independent copies and its
 * out-of-memory message, and TDibOwner's single ownership across moves and resets. Pictures made
 * by newdib are handed to a TDibOwner, which frees them when the test ends.
 */
#include <gtest/gtest.h>

#include "image/Rastiq.h"
#include "model/Dib.h"
#include "support/DibTestUtil.h"

TEST(DibColorCount, IsTwoToTheBitCountIn32Bits) {
  // The count is 1 << bits held in 32 bits, so 32 bits does not fit and is expected as 0. Only
  // depths up to 8 have a colour table, with that many entries; deeper depths have none.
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

TEST(Newdib, RowsArePaddedToFourAndStartAtZero) {
  const struct {
    // Each row takes w * bits bits rounded up to whole 4-byte words. For example, 5 pixels at 24
    // bits are 15 bytes, padded to 16; 9 at 4 bits are 36 bits, 5 bytes, padded to 8; 33 at 1 bit
    // are 5 bytes, padded to 8.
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
    // The image size is the padded row length times the 7 rows.
    EXPECT_EQ(d.Info->biSizeImage, uint32_t(7 * c.rowBytes));
    // Every byte, padding included, must start at zero.
    for (uint32_t i = 0; i < d.Info->biSizeImage; ++i) ASSERT_EQ(d.Bits[i], 0);
  }
}

TEST(Newdib, CopiesTheRequestedColourEntries) {
  TDib src;
  newdib(src, 2, 2, 8, nullptr, 0);
  TDibOwner srcOwner(src);
  // Entry i gets blue i, green 255 - i and red 7, so each entry is distinct.
  for (int i = 0; i < 256; ++i) DibColors(src)[i] = TRgbQuad{uint8_t(i), uint8_t(255 - i), 7, 0};
  TDib d;
  // Asks for only the first 3 entries of the source table.
  newdib(d, 2, 2, 8, src.Info, 3);
  TDibOwner owner(d);
  EXPECT_EQ(DibColors(d)[2].rgbBlue, 2);
  EXPECT_EQ(DibColors(d)[2].rgbGreen, 253);
  EXPECT_EQ(DibColors(d)[3].rgbBlue, 0);  // beyond the count: untouched
}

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
    // deldib must accept whatever a refused creation leaves behind.
    deldib(d);
  }
}

// The all-zero record is what a holder has before its first picture and
// after a failed creation: freeing it must change nothing, and a picture
// freed afterwards must still free normally (the sanitizer build checks it).
TEST(Deldib, AcceptsTheAllZeroRecordAndLeavesItEmpty) {
  TDib none;
  deldib(none);
  EXPECT_EQ(none.Info, nullptr);
  EXPECT_EQ(none.Bits, nullptr);
  TDibOwner owner;
  owner.reset();  // frees the all-zero record it holds
  EXPECT_FALSE(owner);
  // A real picture taken in after the empty reset must be owned normally.
  owner.reset(SolidDib24(2, 2, 0, 0, 0).release());
  EXPECT_TRUE(owner);
}

TEST(MakeDIBCopy, EmptySourceGivesEmptyCopyAndNoMessage) {
  TMessage m;
  // An empty source is not an error, so no message is set.
  const TDib copy = MakeDIBCopy(TDib{}, &m);
  EXPECT_EQ(copy.Bits, nullptr);
  EXPECT_TRUE(m.text.isEmpty());
}

// Every depth: equal pixels and colour table, memory of its own that
// outlives the source.
TEST(MakeDIBCopy, CopiesEveryDepthWithItsTable) {
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    // release hands the source to a plain record, so the test can free it itself with deldib
    // further down.
    TDib src = RandomDib(5, 3, bits, unsigned(bits)).release();
    TDibOwner copy(MakeDIBCopy(src));
    ASSERT_TRUE(copy);
    EXPECT_EQ(DibBitCount(*copy), bits);
    EXPECT_TRUE(SamePixels(src, *copy));
    // Indexed depths carry a full table of 1 << bits entries.
    EXPECT_EQ(DibTableSize(*copy), bits <= 8 ? 1 << bits : 0);
    for (int i = 0; i < DibTableSize(src); ++i) {
      EXPECT_EQ(DibColors(*copy)[i].rgbBlue, DibColors(src)[i].rgbBlue);
      EXPECT_EQ(DibColors(*copy)[i].rgbRed, DibColors(src)[i].rgbRed);
    }
    // The copy must have its own pixel memory rather than share the source's.
    EXPECT_NE(copy->Bits, src.Bits);
    // Takes a snapshot of the copy's bytes to compare with after the source is freed.
    const std::vector<uint8_t> before(copy->Bits, copy->Bits + copy->Info->biSizeImage);
    deldib(src);  // the copy must survive its source
    EXPECT_EQ(std::vector<uint8_t>(copy->Bits, copy->Bits + copy->Info->biSizeImage), before);
  }
}

TEST(MakeDIBCopy, OutOfMemoryReportsTheMessage) {
  TDibOwner src = SolidDib24(100, 100, 1, 2, 3);
  TMessage m;
  TDib copy;
  {
    // The 100 x 100 source needs 30000 bytes of pixels, far over this limit, so the copy must
    // fail.
    const TAllocationLimit limit(1000);
    copy = MakeDIBCopy(*src, &m);
  }
  EXPECT_EQ(copy.Bits, nullptr);
  EXPECT_EQ(m.text, QStringLiteral("Error: Not enough memory for this function!!!"));
  EXPECT_TRUE(m.title.isEmpty());  // the program's default title
}

TEST(TDibOwner, MovesOwnershipAndFreesOnce) {
  TDibOwner a = SolidDib24(4, 4, 9, 9, 9);
  // Remembered to show that the move hands over the same pixel memory rather than a copy of it.
  const uint8_t* bits = a->Bits;
  TDibOwner b(std::move(a));
  // An owner that has been moved from is empty.
  EXPECT_FALSE(a);
  EXPECT_EQ(b->Bits, bits);
  TDibOwner c;
  c = std::move(b);
  EXPECT_EQ(c->Bits, bits);
  c.reset(SolidDib24(1, 1, 0, 0, 0).release());  // frees the 4 x 4 first; the sanitizer build checks it
  EXPECT_EQ(DibWidth(*c), 1);
}
