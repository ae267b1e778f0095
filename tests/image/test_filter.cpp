/*
 * Tests DibFilter, which applies a 5x5 weighted kernel with a divisor and a bias to 24-bit
 * pictures. It is checked against fixed expectations and against ReferenceDibFilter, the literal
 * per-pixel loop from the support code. The DibTestUtil helpers build solid and seeded random
 * pictures, copy them and compare pixels, and TScopedThreads sets how many parts the banded split
 * uses. The corner test shows that neighbours outside the picture take the value of the nearest
 * edge pixel.
 */
#include <gtest/gtest.h>

#include <utility>

#include "image/DibFilter.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"
#include "support/ReferenceFilter.h"
#include "support/ScopedThreads.h"

// The box fills the middle 3x3 of the 5x5 matrix: the outer ring is zero and each middle cell is
// one.
TEST(SoftenFilter, IsANineCellBoxOverNine) {
  EXPECT_EQ(SoftenFilter.Divisor, 9);
  EXPECT_EQ(SoftenFilter.Bias, 0);
  int sum = 0;
  for (const auto& row : SoftenFilter.Matrix)
    for (int v : row) sum += v;
  EXPECT_EQ(sum, 9);
  EXPECT_EQ(SoftenFilter.Matrix[0][2], 0);
  EXPECT_EQ(SoftenFilter.Matrix[2][2], 1);
}

TEST(DibFilter, OneColourPictureIsUnchanged) {
  // In a solid colour every neighbourhood is equal, so each weighted sum divided by 9 gives back
  // the value.
  TDibOwner d = SolidDib24(7, 5, 12, 200, 255);
  TDibOwner before(MakeDIBCopy(*d));
  ASSERT_TRUE(DibFilter(*d, SoftenFilter));
  EXPECT_TRUE(SamePixels(*d, *before));
}

TEST(DibFilter, SingleBrightByteSpreadsAs255Div9) {
  TDibOwner d = SolidDib24(7, 7, 0, 0, 0);
  PixelAt(*d, 3, 3)[1] = 255;
  DibFilter(*d, SoftenFilter);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool near = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
      // The 255 in the centre's green byte reaches all nine pixels whose box covers it, as 255 / 9
      // = 28 after truncation. The blue byte stays 0.
      EXPECT_EQ(PixelAt(*d, x, y)[1], near ? 28 : 0) << x << "," << y;
      EXPECT_EQ(PixelAt(*d, x, y)[0], 0);
    }
}

TEST(DibFilter, CornerWeighsItselfFourTimesEdgesTwiceDiagonalOnce) {
  TDibOwner d = SolidDib24(4, 4, 0, 0, 0);
  PixelAt(*d, 0, 0)[2] = 90;  // corner
  PixelAt(*d, 1, 0)[2] = 20;  // edge neighbour right
  PixelAt(*d, 0, 1)[2] = 30;  // edge neighbour below
  PixelAt(*d, 1, 1)[2] = 9;   // diagonal
  DibFilter(*d, SoftenFilter);
  // The corner's box reaches outside the picture, and edge pixels stand in for the missing cells:
  // (360 + 40 + 60 + 9) / 9 = 469 / 9 = 52.
  EXPECT_EQ(PixelAt(*d, 0, 0)[2], (4 * 90 + 2 * 20 + 2 * 30 + 9) / 9);
}

TEST(DibFilter, OnePixelPictureKeepsItsValue) {
  // With one pixel every neighbour is the pixel itself, so nine copies over nine give it back.
  TDibOwner d = SolidDib24(1, 1, 13, 14, 250);
  DibFilter(*d, SoftenFilter);
  EXPECT_EQ(PixelAt(*d, 0, 0)[0], 13);
  EXPECT_EQ(PixelAt(*d, 0, 0)[2], 250);
}

// Only 24-bit pictures are filtered. Other depths return true with their bytes untouched, which
// bytes 4 and 5 show.
TEST(DibFilter, LeavesEightAndThirtyTwoBitPicturesAlone) {
  for (int bits : {8, 32}) {
    TDib d;
    newdib(d, 4, 4, bits, nullptr, 0);
    TDibOwner owner(d);
    d.Bits[5] = 255;
    EXPECT_TRUE(DibFilter(d, SoftenFilter));
    EXPECT_EQ(d.Bits[5], 255) << bits;
    EXPECT_EQ(d.Bits[4], 0) << bits;
  }
}

TEST(DibFilter, OutOfMemoryLeavesThePictureAndSaysSo) {
  TDibOwner d = RandomDib24(30, 30, 5);
  TDibOwner before(MakeDIBCopy(*d));
  TMessage m;
  bool ok = true;
  {
    // TAllocationLimit caps allocations at 2700 bytes, the size of the bare picture. The bordered
    // copy needs more, so DibFilter must fail before it changes any pixel.
    const TAllocationLimit limit(30 * 30 * 3);  // the picture fits, its padded copy does not
    ok = DibFilter(*d, SoftenFilter, &m);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(m.title, QStringLiteral("Error"));
  EXPECT_EQ(m.text, QStringLiteral("Error: There is not enough memory to use the filter!"));
  EXPECT_TRUE(SamePixels(*d, *before));
}

TEST(DibFilter, MatchesTheLiteralFiveByFiveLoopOnRandomPictures) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 7}, {7, 2}, {3, 3}, {5, 1}, {1, 6}, {13, 11}, {31, 17}, {64, 3}};
  // A sharpening kernel whose weights sum to 3, so results overshoot and have to be clamped to
  // 0..255.
  TDibFilter sharpen{
      3,
      10,
      {{{0, 0, -1, 0, 0}, {0, -1, -2, -1, 0}, {-1, -2, 19, -2, -1}, {0, -1, -2, -1, 0}, {0, 0, -1, 0, 0}}},
      "test"};
  TDibFilter doubleBox = SoftenFilter;
  for (int k = 1; k <= 3; ++k)
    for (int c = 1; c <= 3; ++c) doubleBox.Matrix[size_t(k)][size_t(c)] = 2;
  // A negative divisor and a large bias push sums far outside 0..255, which tests rounding and
  // clamping against the reference.
  doubleBox.Divisor = -17;
  doubleBox.Bias = 300;
  unsigned seed = 1;
  for (const TDibFilter* f : std::initializer_list<const TDibFilter*>{&SoftenFilter, &sharpen, &doubleBox})
    for (const auto& s : sizes) {
      TDibOwner fast = RandomDib24(s.w, s.h, seed);
      // Both pictures come from the same seed; seed++ on the second call moves the next size on to
      // a new picture.
      TDibOwner slow = RandomDib24(s.w, s.h, seed++);
      DibFilter(*fast, *f);
      ReferenceDibFilter(*slow, *f);
      EXPECT_TRUE(SamePixels(*fast, *slow)) << f->Name << " " << s.w << "x" << s.h;
    }
}

// Tall pictures are filtered in bands of rows side by side; any split gives
// the literal loop's bytes, band edges included.
TEST(DibFilter, SameBytesWhateverTheSplit) {
  TDibFilter sharpen = SoftenFilter;
  sharpen.Matrix[0][2] = -3;  // not a box: the general loop
  sharpen.Divisor = 5;
  unsigned seed = 500;
  for (const TDibFilter* f : std::initializer_list<const TDibFilter*>{&SoftenFilter, &sharpen})
    for (auto [w, h] : {std::pair{40, 70}, std::pair{17, 129}, std::pair{3, 200}, std::pair{101, 64}}) {
      TDibOwner literal = RandomDib24(w, h, seed);
      ReferenceDibFilter(*literal, *f);
      // The literal result is made once. Each thread count rebuilds the same picture from the seed
      // and must match it byte for byte.
      for (int threads : {1, 2, 3, 8}) {
        TScopedThreads split(threads);
        TDibOwner fast = RandomDib24(w, h, seed);
        DibFilter(*fast, *f);
        EXPECT_TRUE(SamePixels(*fast, *literal))
            << f->Name << " " << w << "x" << h << ", " << threads << " parts";
      }
      ++seed;
    }
}
