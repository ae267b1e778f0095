#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "effects/Bevel.h"
#include "support/DibTestUtil.h"
#include "support/ReferenceBevel.h"
#include "support/ScopedThreads.h"

namespace {

constexpr uint8_t kLetter = 0, kEmpty = 255;

// A 24-bit mask: letter pixels black, the rest white.
TDibOwner MakeMask(int w, int h, const std::function<bool(int x, int y)>& isLetter) {
  TDibOwner mask = SolidDib24(w, h, kEmpty, kEmpty, kEmpty);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (isLetter(x, y)) std::memset(PixelAt(*mask, x, y), kLetter, 3);
  return mask;
}

// One lit or shaded application of "Linear" at candlepower 100, in integers:
// s * 59/255 (+ 196) never lies halfway between two integers.
int LinearLit(int s) { return (s * 59 + 196 * 255 + 127) / 255; }
int LinearShaded(int s) { return (s * 59 + 127) / 255; }

TBevelParams OneRay(double angle, int profile) {
  TBevelParams p;
  p.angle = angle;
  p.lightFactor = 1;
  p.widthFactor = 0.5;
  p.profile1 = p.profile2 = profile;
  return p;
}

}  // namespace

// A chord of 16 pixels at width 100 %: band of 8, candlepower 100.
TEST(BevelLight, SixteenPixelChordProfiles) {
  const long double convex[8] = {255, 223.125L, 191.25L, 159.375L, 127.5L, 95.625L, 63.75L, 31.875L};
  const long double concave[8] = {127.5L, 159.375L, 191.25L, 223.125L, 255, 31.875L, 63.75L, 95.625L};
  for (int v = 0; v < 8; ++v) {
    SCOPED_TRACE(v);
    const bool first = BevelFirstPart(v, 8);
    EXPECT_EQ(first, v <= 4);
    EXPECT_EQ(BevelLight(kBevelConvex, first, v, 8, 1), convex[v]);
    EXPECT_EQ(BevelLight(kBevelConcave, first, v, 8, 1), concave[v]);
    EXPECT_EQ(BevelLight(kBevelLinear, first, v, 8, 1), 196);
    EXPECT_EQ(BevelLight(kBevelFlat, first, v, 8, 1), 0);
  }
}

TEST(BevelLight, LightFactorDividesAndIsCappedAt255) {
  EXPECT_EQ(BevelLight(kBevelLinear, true, 0, 8, 0.2L), 255);  // candlepower 500: 980
  EXPECT_EQ(BevelLight(kBevelConvex, true, 0, 8, 3), 85);
  EXPECT_EQ(BevelLight(kBevelConvex, true, 2, 8, 0.5L), 255);  // 382.5, capped
  EXPECT_EQ(BevelLight(kBevelLinear, true, 0, 8, (30.0L / 7) / 2), 196 / ((30.0L / 7) / 2));
  EXPECT_EQ(BevelLight(7, true, 0, 8, 1), 0);  // unknown profile index lights nothing
}

TEST(BevelBandWidth, FixedAndChordRelative) {
  struct Case {
    int len;
    int widthPercent;
    bool fixed;
    int band;
  };
  const Case cases[] = {
      {16, 100, false, 8}, {5, 100, false, 2}, {1, 100, false, 0},
      {9, 100, false, 4},  {20, 70, false, 6},  // 20 x 0.35 as a double lies just below 7
      {1, 100, true, 7},   {1, 50, true, 3},   {1, 14, true, 1},
      {1, 13, true, 0},    {400, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.len) + " at " + std::to_string(c.widthPercent) + (c.fixed ? " fixed" : ""));
    EXPECT_EQ(BevelBandWidth(c.len, c.widthPercent / 200.0, c.fixed), c.band);
  }
}

// Angle 0: the scan lines run downward, every column is processed three
// times. A 9-pixel bar gets its top 4 rows lit, the middle row unchanged and
// the bottom 4 rows shaded; each application works on the previous result.
TEST(BevelPass, NinePixelBarAtAngleZeroCompoundsThreeTimes) {
  const int w = 12, h = 21, top = 6;
  TDibOwner mask = MakeMask(w, h, [&](int, int y) { return y >= top && y < top + 9; });
  TDibOwner text = SolidDib24(w, h, 100, 100, 100);
  BevelPass(*text, *mask, TDib{}, OneRay(0, kBevelConvex));
  // Convex, band 4: L = 255, 191.25, 127.5, 63.75 from each edge; 252 and
  // 236 come from ties (252.5, 177.5) going to the even neighbour.
  const int expected[9] = {255, 252, 236, 190, 100, 42, 12, 2, 0};
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const int want = (y >= top && y < top + 9) ? expected[y - top] : 100;
      for (int b = 0; b < 3; ++b) ASSERT_EQ(PixelAt(*text, x, y)[b], want) << x << "," << y;
    }
}

// Bars at angle 0 under "Linear": every lit pixel becomes LinearLit applied
// three times, every shaded one LinearShaded three times.
TEST(BevelPass, BarBandsByWidthAndInverse) {
  struct Case {
    const char* name;
    std::string rows;  // per bar row from the top: L lit, S shaded, = unchanged
    double widthFactor;
    bool fixed;
    bool inverse;
  };
  const Case cases[] = {
      {"5 rows, width 100%", "LL=SS", 0.5, false, false},
      {"1 row, width 100%", "=", 0.5, false, false},
      {"16 rows, width 100%", "LLLLLLLLSSSSSSSS", 0.5, false, false},
      {"9 rows, width 50%", "LL=====SS", 0.25, false, false},
      {"9 rows, fixed 50%", "LLL===SSS", 0.25, true, false},
      {"9 rows, fixed 13%", "=========", 0.065, true, false},
      {"1 row, fixed 14%", "L", 0.07, true, false},
      {"2 rows, fixed 100%", "LL", 0.5, true, false},
      {"9 rows, inverse", "SSSS=LLLL", 0.5, false, true},
  };
  const int lit = LinearLit(LinearLit(LinearLit(100))),
            shaded = LinearShaded(LinearShaded(LinearShaded(100)));
  ASSERT_EQ(lit, 253);
  ASSERT_EQ(shaded, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int rows = int(c.rows.size()), w = 7, h = rows + 8, top = 4;
    TDibOwner mask = MakeMask(w, h, [&](int, int y) { return y >= top && y < top + rows; });
    TDibOwner text = SolidDib24(w, h, 100, 100, 100);
    TBevelParams p = OneRay(0, kBevelLinear);
    p.widthFactor = c.widthFactor;
    p.fixedWidth = c.fixed;
    p.inverse = c.inverse;
    BevelPass(*text, *mask, TDib{}, p);
    for (int y = 0; y < h; ++y) {
      const char kind = (y >= top && y < top + rows) ? c.rows[size_t(y - top)] : '=';
      const int want = kind == 'L' ? lit : kind == 'S' ? shaded : 100;
      for (int x = 0; x < w; ++x) ASSERT_EQ(PixelAt(*text, x, y)[1], want) << "row " << y;
    }
  }
}

TEST(BevelPass, CandlepowerFiveHundredGivesWhiteAndBlack) {
  TDibOwner mask = MakeMask(5, 14, [](int, int y) { return y >= 2 && y < 11; });
  TDibOwner text = SolidDib24(5, 14, 40, 90, 200);
  TBevelParams p = OneRay(0, kBevelLinear);
  p.lightFactor = 1 / 5.0L;
  BevelPass(*text, *mask, TDib{}, p);
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(PixelAt(*text, 2, 2)[b], 255);
    EXPECT_EQ(PixelAt(*text, 2, 5)[b], 255);
    EXPECT_EQ(PixelAt(*text, 2, 7)[b], 0);
    EXPECT_EQ(PixelAt(*text, 2, 10)[b], 0);
  }
  EXPECT_EQ(PixelAt(*text, 2, 6)[2], 200);  // the middle row
}

// Angle 0 scans downward, 180 upward. A chord that reaches the edge where the
// scan line leaves the picture is not recorded; one that starts at the edge
// where the line enters counts from there.
TEST(BevelPass, ChordAtThePictureEdge) {
  struct Case {
    const char* name;
    double angle;
    bool barAtTop;
    bool fixed;
    std::string rows;  // from the top of the picture
  };
  const Case cases[] = {
      {"leaves at the bottom", 0, false, false, "========="},
      {"leaves at the bottom, fixed width", 0, false, true, "LLLLLLLLL"},
      {"enters at the top", 0, true, false, "LLLL=SSSS"},
      {"leaves at the top", 180, true, false, "========="},
      {"enters at the bottom", 180, false, false, "SSSS=LLLL"},
  };
  const int lit = LinearLit(LinearLit(LinearLit(100))),
            shaded = LinearShaded(LinearShaded(LinearShaded(100)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = 6, h = 15, top = c.barAtTop ? 0 : h - 9;
    TDibOwner mask = MakeMask(w, h, [&](int, int y) { return y >= top && y < top + 9; });
    TDibOwner text = SolidDib24(w, h, 100, 100, 100);
    TBevelParams p = OneRay(c.angle, kBevelLinear);
    p.fixedWidth = c.fixed;
    BevelPass(*text, *mask, TDib{}, p);
    for (int y = top; y < top + 9; ++y) {
      const char kind = c.rows[size_t(y - top)];
      const int want = kind == 'L' ? lit : kind == 'S' ? shaded : 100;
      for (int x = 0; x < w; ++x) ASSERT_EQ(PixelAt(*text, x, y)[0], want) << "row " << y;
    }
  }
}

// At -45 degrees the scan lines run from upper left to lower right and every
// other diagonal is processed twice: under "Linear" the top edge of a block
// alternates between once and twice lit; on "Background" it is uniform.
TEST(BevelPass, MinusFortyFiveAlternatesSingleAndDoubleLines) {
  const int side = 40, lo = 10, hi = 30;
  TDibOwner mask = MakeMask(side, side, [&](int x, int y) { return x >= lo && x < hi && y >= lo && y < hi; });
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "own colour");
    TDibOwner text = SolidDib24(side, side, 100, 100, 100);
    TBevelParams p = OneRay(-45, kBevelLinear);
    p.part1ShowsBackground = background;
    p.red = p.green = p.blue = 100;
    BevelPass(*text, *mask, TDib{}, p);
    for (int x = lo; x < hi - 1; ++x) {
      const int value = PixelAt(*text, x, lo)[0];
      if (background) {
        EXPECT_EQ(value, LinearLit(100)) << x;
      } else {
        EXPECT_TRUE(value == LinearLit(100) || value == LinearLit(LinearLit(100))) << x << ": " << value;
        if (x > lo) {
          EXPECT_NE(value, PixelAt(*text, x - 1, lo)[0]) << x;
        }
      }
    }
    EXPECT_LT(PixelAt(*text, hi - 1, hi - 2)[0], 100);  // the lower right edge is shaded
  }
}

TEST(BevelPass, FlatWithoutBackgroundLeavesLettersUnchanged) {
  std::mt19937 rng(5);
  for (double angle : {0.0, -45.0, 30.0, 137.0, -90.0}) {
    SCOPED_TRACE(angle);
    TDibOwner mask = MakeMask(40, 25, [&](int, int) { return rng() % 3 != 0; });
    TDibOwner text = RandomDib24(40, 25, unsigned(angle + 500));
    TDibOwner before = RandomDib24(40, 25, unsigned(angle + 500));
    TBevelParams p = OneRay(angle, kBevelFlat);
    p.fixedWidth = angle > 0;
    p.inverse = angle < 0;
    p.lightFactor = 0.2L;
    p.backgroundTextured = true;
    BevelPass(*text, *mask, TDib{}, p);
    EXPECT_TRUE(SamePixels(*text, *before));
  }
}

// A part on "Background" over a colour takes the colour's bytes (blue, green,
// red) as its source and writes the same value on every repetition.
TEST(BevelPass, BackgroundColourPart) {
  const int w = 6, h = 17, top = 4;
  TDibOwner mask = MakeMask(w, h, [&](int, int y) { return y >= top && y < top + 9; });
  for (int profile : {kBevelFlat, kBevelLinear}) {
    SCOPED_TRACE(profile);
    TDibOwner text = SolidDib24(w, h, 100, 100, 100);
    TBevelParams p = OneRay(0, profile);
    p.red = 30, p.green = 20, p.blue = 10;
    p.part1ShowsBackground = p.part2ShowsBackground = true;
    BevelPass(*text, *mask, TDib{}, p);
    const uint8_t* litPx = PixelAt(*text, 3, top);
    const uint8_t* middle = PixelAt(*text, 3, top + 4);
    const uint8_t* shadedPx = PixelAt(*text, 3, top + 8);
    const int source[3] = {10, 20, 30};
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(litPx[b], profile == kBevelFlat ? source[b] : LinearLit(source[b]));
      EXPECT_EQ(shadedPx[b], profile == kBevelFlat ? source[b] : LinearShaded(source[b]));
      EXPECT_EQ(middle[b], 100);
    }
  }
}

// Only the inner part shows the background: with a band of 4, depths 3 (rows
// 3 and 5 of the bar) are in the second part; depths 0 .. 2 keep the letter.
TEST(BevelPass, SecondPartAloneShowsBackground) {
  const int w = 4, h = 17, top = 4;
  TDibOwner mask = MakeMask(w, h, [&](int, int y) { return y >= top && y < top + 9; });
  TDibOwner text = SolidDib24(w, h, 100, 100, 100);
  TBevelParams p = OneRay(0, kBevelFlat);
  p.red = p.green = p.blue = 7;
  p.part2ShowsBackground = true;
  BevelPass(*text, *mask, TDib{}, p);
  const int expected[9] = {100, 100, 100, 7, 100, 7, 100, 100, 100};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(PixelAt(*text, 1, top + r)[0], expected[r]) << r;
}

// Textured background parts read the texture repeating every Wt - 1 columns
// and Ht - 1 rows; a texture one pixel wide or high repeats its first column
// or row, one of another depth is read through its colour table, and an empty
// one leaves the background colour.
class BevelTexture : public ::testing::Test {
 protected:
  static constexpr int kW = 11, kH = 15, kTop = 3;

  void SetUp() override {
    mask_ = MakeMask(kW, kH, [](int, int y) { return y >= kTop && y < kTop + 9; });
    params_ = OneRay(0, kBevelFlat);
    params_.red = params_.green = params_.blue = 77;
    params_.backgroundTextured = true;
    params_.part1ShowsBackground = params_.part2ShowsBackground = true;
  }

  // The band pixels (not the middle row) must equal texture pixel
  // (x mod rx, y mod ry) of the 24-bit texture `look`.
  void ExpectTextureIn(const TDib& text, const TDib& look, int rx, int ry) {
    for (int y = kTop; y < kTop + 9; ++y) {
      if (y == kTop + 4) continue;
      for (int x = 0; x < kW; ++x)
        for (int b = 0; b < 3; ++b)
          ASSERT_EQ(PixelAt(text, x, y)[b], PixelAt(look, x % rx, y % ry)[b]) << x << "," << y;
    }
  }

  TDibOwner mask_;
  TBevelParams params_;
};

TEST_F(BevelTexture, RepeatsOneLessThanItsSize) {
  for (auto [tw, th] :
       {std::pair{5, 4}, std::pair{1, 3}, std::pair{4, 1}, std::pair{1, 1}, std::pair{2, 2}}) {
    SCOPED_TRACE(std::to_string(tw) + "x" + std::to_string(th));
    TDibOwner texture = RandomDib24(tw, th, unsigned(tw * 10 + th));
    TDibOwner text = SolidDib24(kW, kH, 100, 100, 100);
    BevelPass(*text, *mask_, *texture, params_);
    ExpectTextureIn(*text, *texture, std::max(tw - 1, 1), std::max(th - 1, 1));
    EXPECT_EQ(PixelAt(*text, 0, kTop + 4)[0], 100);
  }
}

TEST_F(BevelTexture, EightBitTextureReadThroughItsColourTable) {
  TDib indexed;
  newdib(indexed, 4, 3, 8, nullptr, 0);
  TDibOwner owner(indexed);
  ASSERT_TRUE(owner);
  TRgbQuad* table = DibColors(indexed);
  TDibOwner look = SolidDib24(4, 3, 0, 0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const int index = 1 + x + 4 * y;
      table[index] = TRgbQuad{uint8_t(10 * index), uint8_t(200 - index), uint8_t(3 * index), 0};
      DibLine(indexed, y)[x] = uint8_t(index);
      uint8_t* px = PixelAt(*look, x, y);
      px[0] = table[index].rgbBlue, px[1] = table[index].rgbGreen, px[2] = table[index].rgbRed;
    }
  TDibOwner text = SolidDib24(kW, kH, 100, 100, 100);
  BevelPass(*text, *mask_, indexed, params_);
  ExpectTextureIn(*text, *look, 3, 2);
}

TEST_F(BevelTexture, EmptyTextureShowsTheColour) {
  TDibOwner text = SolidDib24(kW, kH, 100, 100, 100);
  BevelPass(*text, *mask_, TDib{}, params_);
  EXPECT_EQ(PixelAt(*text, 2, kTop)[0], 77);
  EXPECT_EQ(PixelAt(*text, 2, kTop + 8)[2], 77);
}

TEST(BevelPass, RefusesMismatchedPictures) {
  TDibOwner text = RandomDib24(10, 10, 1), before = RandomDib24(10, 10, 1);
  TDibOwner smallMask = SolidDib24(9, 10, 0, 0, 0);
  BevelPass(*text, *smallMask, TDib{}, OneRay(0, kBevelLinear));
  EXPECT_TRUE(SamePixels(*text, *before));
  BevelPass(TDib{}, TDib{}, TDib{}, OneRay(0, kBevelLinear));  // no picture: nothing to do
}

// The real pass walks only the part of each scan line inside the picture; it
// must give exactly the bytes of the literal sweep.
TEST(BevelPass, SameBytesAsTheLiteralSweep) {
  std::mt19937 rng(20240611);
  const double angles[] = {0, 45, -45, 90, -90, 180, -180, 1, -1, 17.5, -123, 89, 44, 135, -135, 63.4, 172};
  const std::pair<int, int> fixedSizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {1, 40}, {40, 1}, {3, 50}};
  const long double K[] = {1, 0.01L, 5, 2.37L};
  for (int iter = 0; iter < 360; ++iter) {
    int w, h;
    if (iter < 7 * 8) {
      std::tie(w, h) = fixedSizes[iter % 7];
    } else if (iter % 40 == 0) {
      w = 120 + int(rng() % 100), h = 40 + int(rng() % 80);
    } else {
      w = 1 + int(rng() % 45), h = 1 + int(rng() % 45);
    }
    TBevelParams p;
    p.angle = iter < 170 ? angles[size_t(iter) % std::size(angles)] : -180 + int(rng() % 361);
    if (iter % 7 == 3) p.angle += (rng() % 1000) / 1000.0;
    const long double k = K[rng() % 4];
    p.lightFactor = (rng() % 3 == 0) ? (30.0L / 7) / k : (rng() % 2 ? 3 / k : 1 / k);
    p.widthFactor = (1 + int(rng() % 100)) / 200.0;
    p.inverse = rng() % 2;
    p.fixedWidth = rng() % 3 == 0;
    p.red = uint8_t(rng()), p.green = uint8_t(rng()), p.blue = uint8_t(rng());
    p.profile1 = int(rng() % 4), p.profile2 = int(rng() % 4);
    p.backgroundTextured = rng() % 2;
    p.part1ShowsBackground = rng() % 3 == 0;
    p.part2ShowsBackground = rng() % 3 == 0;

    // Blobs and bars, or noise.
    std::vector<std::array<int, 4>> blobs;
    for (int b = int(rng() % 6); b >= 0; --b)
      blobs.push_back(
          {int(rng() % unsigned(w)), int(rng() % unsigned(h)), 1 + int(rng() % 12), 1 + int(rng() % 12)});
    const bool noise = iter % 5 == 4;
    TDibOwner mask = MakeMask(w, h, [&](int x, int y) {
      if (noise) return rng() % 2 == 0;
      for (const auto& b : blobs) {
        const int dx = x - b[0], dy = y - b[1];
        if (dx * dx * b[3] * b[3] + dy * dy * b[2] * b[2] <= b[2] * b[2] * b[3] * b[3]) return true;
      }
      return false;
    });
    const int tw = 1 + int(rng() % 6), th = 1 + int(rng() % 6);
    TDibOwner texture = RandomDib24(tw, th, unsigned(iter));
    const TDib& tex = rng() % 8 == 0 ? TDib{} : *texture;

    TDibOwner fast = RandomDib24(w, h, unsigned(iter + 1000));
    TDibOwner literal = RandomDib24(w, h, unsigned(iter + 1000));
    // Every tenth case runs the three rays in sequence.
    const int rays = iter % 10 == 0 ? 3 : 1;
    for (int r = 0; r < rays; ++r) {
      TBevelParams pr = p;
      if (rays == 3) pr.angle = p.angle + (r == 0 ? -45 : r == 1 ? 45 : 0);
      BevelPass(*fast, *mask, tex, pr);
      ReferenceBevelPass(*literal, *mask, tex, pr);
    }
    ASSERT_TRUE(SamePixels(*fast, *literal))
        << "case " << iter << ": " << w << "x" << h << " angle " << p.angle << " profiles " << p.profile1
        << "/" << p.profile2 << " inverse " << p.inverse << " fixed " << p.fixedWidth << " width "
        << p.widthFactor;
  }
}

// Light factors far outside what the candlepower gives (0.6 to 43) are
// computed in extended precision throughout: still the literal bytes.
TEST(BevelPass, ExtremeLightFactorsMatchTheLiteralSweep) {
  const long double factors[] = {1e-7L, 1e7L, 1e-4000L, std::numeric_limits<long double>::infinity()};
  TDibOwner mask = MakeMask(30, 24, [](int x, int y) { return (x / 5 + y / 4) % 3 != 0; });
  for (const long double f : factors) {
    for (int profile : {kBevelLinear, kBevelConvex, kBevelConcave}) {
      TBevelParams p = OneRay(-30, profile);
      p.lightFactor = f;
      p.widthFactor = 0.5;
      TDibOwner fast = RandomDib24(30, 24, 3), literal = RandomDib24(30, 24, 3);
      BevelPass(*fast, *mask, TDib{}, p);
      ReferenceBevelPass(*literal, *mask, TDib{}, p);
      EXPECT_TRUE(SamePixels(*fast, *literal)) << double(f) << " profile " << profile;
    }
  }
}

// The pass splits the picture's columns over workers, each walking every
// scan line through its own columns. Whatever the split, and with the three
// rays run together (the shape read once), the bytes are the literal sweep's.
TEST(BevelPasses, SameBytesWhateverTheSplit) {
  std::mt19937 rng(4711);
  for (int iter = 0; iter < 60; ++iter) {
    const int w = 1 + int(rng() % 70), h = 1 + int(rng() % 50);
    TBevelParams p;
    const double axes[] = {0, -45, 45, 90, -90, 180};
    p.angle = iter % 3 == 0 ? axes[rng() % 6] : -180 + int(rng() % 361) + (rng() % 100) / 100.0;
    p.widthFactor = (1 + int(rng() % 100)) / 200.0;
    p.inverse = rng() % 2;
    p.fixedWidth = rng() % 4 == 0;
    p.red = uint8_t(rng()), p.green = uint8_t(rng()), p.blue = uint8_t(rng());
    p.profile1 = int(rng() % 4), p.profile2 = int(rng() % 4);
    p.backgroundTextured = rng() % 2;
    p.part1ShowsBackground = rng() % 4 == 0;
    p.part2ShowsBackground = rng() % 4 == 0;
    const long double candle = (1 + rng() % 500) / 100.0L;
    std::vector<TBevelParams> rays(3, p);
    rays[0].angle -= 45, rays[0].lightFactor = (30.0L / 7) / candle;
    rays[1].angle += 45, rays[1].lightFactor = (30.0L / 7) / candle;
    rays[2].lightFactor = 3 / candle;

    // Bars across and down the picture, so that chords cross any split.
    const int bars = 1 + int(rng() % 5);
    std::vector<std::array<int, 4>> rects;
    for (int b = 0; b < bars; ++b)
      rects.push_back({int(rng() % unsigned(w)), int(rng() % unsigned(h)), 1 + int(rng() % unsigned(w)),
                       1 + int(rng() % 12)});
    TDibOwner mask = MakeMask(w, h, [&](int x, int y) {
      for (const auto& r : rects) {
        const bool across = (&r - rects.data()) % 2 == 0;
        const int rw = across ? r[2] : r[3], rh = across ? r[3] : r[2];
        if (x >= r[0] && x < r[0] + rw && y >= r[1] && y < r[1] + rh) return true;
      }
      return false;
    });
    TDibOwner texture = RandomDib24(2 + int(rng() % 5), 2 + int(rng() % 5), unsigned(iter));

    TDibOwner literal = RandomDib24(w, h, unsigned(iter + 99));
    for (const TBevelParams& ray : rays) ReferenceBevelPass(*literal, *mask, *texture, ray);
    for (int threads : {1, 2, 3, 8}) {
      TScopedThreads split(threads);
      TDibOwner fast = RandomDib24(w, h, unsigned(iter + 99));
      BevelPasses(*fast, *mask, *texture, rays);
      ASSERT_TRUE(SamePixels(*fast, *literal))
          << "case " << iter << ", " << threads << " parts: " << w << "x" << h << " angle " << p.angle;
    }
  }
}
