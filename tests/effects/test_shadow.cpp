/*
 * Tests SoftenShadow and its two steps, SoftenShadowPixels and SlantShadow, on 24-bit pictures.
 * Softening replaces each pixel by the truncated mean of four samples at the corners of a square
 * around it. The samples are read from the picture as it was before the call. A pixel whose square
 * leaves the picture keeps its value. Slanting shifts each row sideways by its distance from the
 * bottom row and fills the uncovered pixels with white. Most tests compare the result against a
 * copy made with MakeDIBCopy before the call.
 */
#include <gtest/gtest.h>

#include "effects/Shadow.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"
#include "support/ScopedThreads.h"

namespace {

// Builds settings with the shadow switched on, so only the softness and the direction vary between
// tests.
TShadowSettings Shadow(int softness, TShadowDirection direction) {
  TShadowSettings s;
  s.on = true;
  s.softness = softness;
  s.direction = direction;
  return s;
}

// Compares the three colour bytes of two 24-bit pixels.
bool SamePixel(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

TEST(SoftenShadow, SoftnessZeroStraightLeavesTheShadow) {
  TDibOwner d = RandomDib24(30, 20, 1);
  TDibOwner before(MakeDIBCopy(*d));
  // With softness 0 and no slant the call must leave every pixel as it was.
  SoftenShadow(*d, Shadow(0, TShadowDirection::Straight));
  EXPECT_TRUE(SamePixels(*d, *before));
}

TEST(SoftenShadow, MeanOfTheFourCornersOfTheSquare) {
  // Samples lie `left` columns left and `right` right, `below` rows below and
  // `above` rows above; pixels whose samples leave the picture keep their value.
  struct Case {
    // The right and above offsets are softness / 2 and the left and below offsets are the
    // remainder, so softness 5 gives 3 and 2, and softness 1 gives 1 and 0.
    int softness, left, right, below, above;
  };
  for (const Case& c : {Case{1, 1, 0, 1, 0}, Case{2, 1, 1, 1, 1}, Case{5, 3, 2, 3, 2}, Case{8, 4, 4, 4, 4}}) {
    const int w = 17, h = 13;
    TDibOwner d = RandomDib24(w, h, 2);
    TDibOwner q(MakeDIBCopy(*d));
    SoftenShadow(*d, Shadow(c.softness, TShadowDirection::Straight));
    int changed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A pixel changes only if all four samples lie in the picture, which removes softness
        // columns and softness rows: with w 17 and softness 5, x runs from 3 to 14, which is 12 =
        // 17 - 5 columns.
        const bool inside = x - c.left >= 0 && x + c.right < w && y - c.above >= 0 && y + c.below < h;
        for (int k = 0; k < 3; ++k) {
          // Expected values are read from q, the copy made before softening, so a mean must never
          // include pixels that were already softened.
          int expected = PixelAt(*q, x, y)[k];
          if (inside)
            expected = (PixelAt(*q, x - c.left, y + c.below)[k] + PixelAt(*q, x + c.right, y + c.below)[k] +
                        PixelAt(*q, x - c.left, y - c.above)[k] + PixelAt(*q, x + c.right, y - c.above)[k]) /
                       4;
          ASSERT_EQ(PixelAt(*d, x, y)[k], expected) << "softness " << c.softness << " at " << x << "," << y;
        }
        changed += inside;
      }
    EXPECT_EQ(changed, (w - c.softness) * (h - c.softness));
  }
}

// Tall pictures are softened in stretches of rows side by side; each
// stretch reads rows across its edges as they were before any changed.
TEST(SoftenShadow, SameMeansWhateverTheSplit) {
  const int w = 23, h = 400;
  for (int softness : {1, 4, 15})
    for (int threads : {1, 2, 3, 8}) {
      // The split into this many parts holds until the end of this iteration.
      TScopedThreads split(threads);
      // These are the same offsets as in the straight case: softness 15 gives 8 to the left and
      // below, and 7 to the right and above.
      const int left = softness - softness / 2, above = softness / 2;
      TDibOwner d = RandomDib24(w, h, unsigned(softness));
      TDibOwner q(MakeDIBCopy(*d));
      // Calls the softening step directly; it must report success by returning true.
      ASSERT_TRUE(SoftenShadowPixels(*d, softness));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < 3; ++k) {
            int expected = PixelAt(*q, x, y)[k];
            // The check uses the untouched copy, so a part that read a neighbouring part's already
            // softened rows would fail here.
            if (x - left >= 0 && x + above < w && y - above >= 0 && y + left < h)
              expected = (PixelAt(*q, x - left, y + left)[k] + PixelAt(*q, x + above, y + left)[k] +
                          PixelAt(*q, x - left, y - above)[k] + PixelAt(*q, x + above, y - above)[k]) /
                         4;
            ASSERT_EQ(PixelAt(*d, x, y)[k], expected)
                << "softness " << softness << ", " << threads << " parts, at " << x << "," << y;
          }
    }
}

TEST(SoftenShadow, SoftnessTwoDissolvesAThinLine) {
  const int w = 9, h = 7;
  TDibOwner d = SolidDib24(w, h, 255, 255, 255);
  // Paints column 4 black on a white picture.
  for (int y = 0; y < h; ++y) PixelAt(*d, 4, y)[0] = PixelAt(*d, 4, y)[1] = PixelAt(*d, 4, y)[2] = 0;
  SoftenShadow(*d, Shadow(2, TShadowDirection::Straight));
  // Softness 2 samples one step in each direction. Column 4 averages columns 3 and 5, which are
  // all white. Columns 3 and 5 each see two black and two white samples. Column 2 sees columns 1
  // and 3, which are all white.
  for (int y = 1; y < h - 1; ++y) {
    EXPECT_TRUE(IsWhite(PixelAt(*d, 4, y))) << y;
    for (int x : {3, 5})
      for (int k = 0; k < 3; ++k) EXPECT_EQ(PixelAt(*d, x, y)[k], 127) << x << "," << y;  // 510 / 4
    EXPECT_TRUE(IsWhite(PixelAt(*d, 2, y)));
  }
  // The first and last rows have no square inside the picture: still black.
  EXPECT_EQ(PixelAt(*d, 4, 0)[0], 0);
  EXPECT_EQ(PixelAt(*d, 4, h - 1)[0], 0);
}

TEST(SoftenShadow, SoftnessBeyondThePictureChangesNothing) {
  TDibOwner d = RandomDib24(20, 31, 3);
  TDibOwner before(MakeDIBCopy(*d));
  // Softness 20 on a picture 20 wide needs x - 10 >= 0 and x + 10 < 20, which no column meets, so
  // nothing is softened.
  SoftenShadow(*d, Shadow(20, TShadowDirection::Straight));
  EXPECT_TRUE(SamePixels(*d, *before));
}

TEST(SoftenShadow, SlantLeansRowsOverWithTheFootInPlace) {
  const int w = 150, h = 100;
  for (TShadowDirection direction : {TShadowDirection::Left, TShadowDirection::Right}) {
    TDibOwner d = RandomDib24(w, h, 4);
    TDibOwner before(MakeDIBCopy(*d));
    SoftenShadow(*d, Shadow(0, direction));
    for (int y : {0, 50, 98, 99}) {
      const int shift = h - 1 - y;  // 99 at the top, 49 at row 50, 0 at the bottom
      for (int x = 0; x < w; ++x) {
        // "-45°" moves rows left, "45°" right.
        const int source = direction == TShadowDirection::Left ? x + shift : x - shift;
        // A pixel whose source column lies outside the row becomes white.
        if (source < 0 || source >= w)
          ASSERT_TRUE(IsWhite(PixelAt(*d, x, y))) << int(direction) << " " << x << "," << y;
        else
          ASSERT_TRUE(SamePixel(PixelAt(*d, x, y), PixelAt(*before, source, y)))
              << int(direction) << " " << x << "," << y;
      }
    }
  }
}

TEST(SoftenShadow, SlantWiderThanTheRowBlanksIt) {
  TDibOwner d = SolidDib24(10, 30, 0, 0, 0);
  SoftenShadow(*d, Shadow(0, TShadowDirection::Right));
  for (int x = 0; x < 10; ++x) {
    EXPECT_TRUE(IsWhite(PixelAt(*d, x, 0)));   // shift 29
    EXPECT_TRUE(IsWhite(PixelAt(*d, x, 19)));  // shift 10
  }
  EXPECT_EQ(PixelAt(*d, 9, 20)[0], 0);  // shift 9 keeps the last pixel
  EXPECT_TRUE(IsWhite(PixelAt(*d, 8, 20)));
}

TEST(SoftenShadow, SoftensBeforeSlanting) {
  TDibOwner d = RandomDib24(40, 20, 5);
  TDibOwner expected(MakeDIBCopy(*d));
  // The expected result is softened first and slanted second; SoftenShadow must give the same
  // pixels in one call.
  SoftenShadowPixels(*expected, 3);
  SlantShadow(*expected, TShadowDirection::Left);
  SoftenShadow(*d, Shadow(3, TShadowDirection::Left));
  EXPECT_TRUE(SamePixels(*d, *expected));
}

TEST(SoftenShadow, UnknownDirectionDoesNotSlant) {
  TDibOwner d = RandomDib24(30, 20, 6);
  TDibOwner before(MakeDIBCopy(*d));
  // Directions 3 and -1 are outside the known values and must not slant; softness 0 and -1 must
  // not soften.
  SoftenShadow(*d, Shadow(0, TShadowDirection(3)));
  SoftenShadow(*d, Shadow(-1, TShadowDirection(-1)));
  EXPECT_TRUE(SamePixels(*d, *before));
}

TEST(SoftenShadow, WithoutMemoryForTheCopyThePictureStays) {
  TDibOwner d = RandomDib24(30, 20, 7);
  TDibOwner before(MakeDIBCopy(*d));
  {
    // Inside this scope the working copy cannot be allocated, so SoftenShadow must leave the
    // picture unchanged.
    const TAllocationLimit limit(100);
    SoftenShadow(*d, Shadow(4, TShadowDirection::Left));
  }
  EXPECT_TRUE(SamePixels(*d, *before));
  // Once the limit is gone, the same softening succeeds and changes pixels, which shows the
  // earlier call had work to do.
  EXPECT_TRUE(SoftenShadowPixels(*d, 4));
  EXPECT_FALSE(SamePixels(*d, *before));
}

TEST(SoftenShadow, LeavesOtherDepthsAlone) {
  TDib d;
  // An 8-bit picture is not softened: its byte at index 3 must keep the value set here.
  newdib(d, 20, 20, 8, nullptr, 0);
  TDibOwner owner(d);
  d.Bits[3] = 9;
  SoftenShadow(d, Shadow(4, TShadowDirection::Left));
  EXPECT_EQ(d.Bits[3], 9);
  // An all-zero record must be accepted as input.
  SoftenShadow(TDib{}, Shadow(4, TShadowDirection::Left));
}
