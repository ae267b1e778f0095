#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "deform/Lines.h"
#include "render/Compositor.h"
#include "support/DibTestUtil.h"
#include "support/ReferenceCompositor.h"
#include "support/ScopedThreads.h"

namespace {

TLine MakeLine(std::initializer_list<TPoint> vertices) {
  TLine line;
  for (TPoint p : vertices) line.AddPoint(p.X, p.Y);
  line.Rasterize();
  return line;
}

// A text layer whose pixels say where they came from: blue and red hold the
// column, green the row (never 255, so the white background stays apart).
TDibOwner AddressLayer(int w, int h) {
  TDibOwner d = SolidDib24(w, h, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = PixelAt(*d, x, y);
      p[0] = uint8_t(x & 0xff), p[1] = uint8_t(y), p[2] = uint8_t(0x80 | (x >> 8));
    }
  return d;
}
int SourceColumn(const uint8_t* p) { return (p[2] & 0x7f) << 8 | p[0]; }
bool Painted(const TDib& d, int x, int y) { return PixelAt(d, x, y)[1] != 255; }

// Runs WarpText and the literal mapping on copies of the same picture and
// reports whether they agree byte for byte.
bool FastMatchesLiteral(const TDib& start, const TDib& text, const TDib& mask, double opacity,
                        const TLine& top, const TLine& bottom) {
  TDibOwner fast(MakeDIBCopy(start)), literal(MakeDIBCopy(start));
  WarpText(*fast, text, mask, opacity, top, bottom);
  ReferenceWarpText(*literal, text, mask, opacity, top, bottom);
  return SamePixels(*fast, *literal);
}

}  // namespace

TEST(NewtonSqrt, GivesTheIterationsResults) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 0},
      {1, 1},
      {2, 1},
      {3, 1},
      {4, 2},
      {8, 3},
      {9, 3},
      {48, 7},
      {100, 10},
      {99, 9},
      {63, 8},
      {62, 7},
      {32400, 180},
      {32399, 180},
      // Near the top of the range the step's sum must not wrap to 0.
      {0xFFFFFFFFu, 65535},
      {0xFFFE0001u, 65535},
      {0xFFFE0000u, 65534}};
  for (auto [q, d] : cases) EXPECT_EQ(NewtonSqrt(q), d) << q;
  EXPECT_EQ(NewtonSqrt64(uint64_t(3000000000) * 3000000000), 3000000000u);
}

TEST(NewtonSqrt, FastFormAgreesWithTheIteration) {
  // Every q up to 2^20, every square of the distances a picture of 9999 x 9999
  // can hold with its neighbours, a dense random sample up to 2 x 9999^2, and
  // a sample of distances to contour points far outside the picture.
  for (uint64_t q = 0; q <= (1u << 20); ++q) ASSERT_EQ(FastNewtonSqrt(q), NewtonSqrt64(q)) << q;
  for (uint64_t m = 2; m <= 65537; ++m)
    for (uint64_t q = m * m - 2; q <= m * m + 1; ++q) ASSERT_EQ(FastNewtonSqrt(q), NewtonSqrt64(q)) << q;
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<uint64_t> picture(0, 2ull * 9999 * 9999), wide(0, uint64_t(1) << 61);
  for (int k = 0; k < 500000; ++k) {
    const uint64_t q = picture(rng);
    ASSERT_EQ(FastNewtonSqrt(q), NewtonSqrt64(q)) << q;
  }
  for (int k = 0; k < 20000; ++k) {
    const uint64_t q = wide(rng);
    ASSERT_EQ(FastNewtonSqrt(q), NewtonSqrt64(q)) << q;
    const uint64_t r = uint64_t(std::sqrt(double(q)));
    for (uint64_t p = r * r - 1; p <= r * r + 2 * r + 1; p += 2 * r + 1)
      ASSERT_EQ(FastNewtonSqrt(p), NewtonSqrt64(p));
  }
}

// Down a column of pixels the distance is followed from row to row; it must
// be the iteration's, also where that ends one above the floor (8 -> 3),
// on the way down to the top sample's row and beyond it.
TEST(NewtonSqrt, ColumnDistancesFollowTheIteration) {
  int aboveFloor = 0;
  std::vector<std::pair<int64_t, int64_t>> columns;  // dx and the first dy
  for (int64_t dx = 0; dx <= 400; ++dx) columns.push_back({dx, -450});
  for (int64_t dx : {-3, 1000, 65535, 70001}) columns.push_back({dx, -3000});
  for (const auto& [dx, dy] : columns) {
    const int64_t count = -2 * dy + 1;
    const std::vector<uint64_t> d = ColumnDistances(dx, dy, count);
    ASSERT_EQ(d.size(), size_t(count));
    for (int64_t i = 0; i < count; ++i) {
      const uint64_t q = uint64_t(dx * dx + (dy + i) * (dy + i));
      ASSERT_EQ(d[size_t(i)], NewtonSqrt64(q)) << "dx " << dx << " dy " << dy + i;
      const uint64_t floor = uint64_t(std::sqrt(double(q)));
      aboveFloor += d[size_t(i)] > floor;
    }
  }
  EXPECT_GT(aboveFloor, 50);  // the cases that matter are among them
  EXPECT_EQ(ColumnDistances(2, -2, 5), (std::vector<uint64_t>{3, 2, 2, 2, 3}));
}

TEST(WarpText, DefaultEnvelopeStretchesTheLayerBetweenTheLines) {
  TLines lines;
  SetDefaultLines(lines, 450, 200);
  TDibOwner result = SolidDib24(450, 200, 255, 255, 255);
  TDibOwner text = AddressLayer(300, 100);
  TDibOwner mask = SolidDib24(300, 100, 0, 0, 0);
  WarpText(*result, *text, *mask, 1.0, lines[TopLine], lines[BottomLine]);
  const TDib& r = *result;

  // Nothing above y = 10 or below y = 190; the shifted walks reach one pixel
  // either side of x = 22 .. 428 and no farther.
  for (int x = 0; x < 450; ++x) {
    EXPECT_FALSE(Painted(r, x, 9)) << x;
    EXPECT_FALSE(Painted(r, x, 191)) << x;
  }
  for (int y = 0; y < 200; ++y) {
    EXPECT_FALSE(Painted(r, 20, y)) << y;
    EXPECT_FALSE(Painted(r, 430, y)) << y;
  }
  for (int y = 10; y <= 190; ++y)
    for (int x = 22; x <= 428; ++x) ASSERT_TRUE(Painted(r, x, y)) << x << "," << y;

  // Text column 0 lands at x = 22, column TW - 1 at x = 428, spread in order.
  for (int y = 10; y <= 190; ++y) {
    EXPECT_EQ(SourceColumn(PixelAt(r, 22, y)), 0) << y;
    EXPECT_EQ(SourceColumn(PixelAt(r, 428, y)), 299) << y;
    for (int x = 23; x <= 428; ++x)
      ASSERT_LE(SourceColumn(PixelAt(r, x - 1, y)), SourceColumn(PixelAt(r, x, y)));
  }
  // The 100 rows are stretched over the 181 rows y = 10 .. 190, in order.
  std::vector<int> rows;
  for (int y = 10; y <= 190; ++y) rows.push_back(PixelAt(r, 428, y)[1]);
  EXPECT_EQ(rows.front(), 0);
  EXPECT_EQ(rows.back(), 99);
  for (size_t k = 1; k < rows.size(); ++k) {
    EXPECT_GE(rows[k], rows[k - 1]);
    EXPECT_LE(rows[k], rows[k - 1] + 1);
  }
}

TEST(WarpText, RepeatedVisitsCompoundPartialCoverageOnly) {
  // A 1 x 1 layer makes every visit blend the same source pixel, so each
  // pixel shows how many walks reached it. Counts worked out by hand for top
  // (0, 0)-(1, 0) and bottom (1, 3)-(2, 3).
  const TLine top = MakeLine({{0, 0}, {1, 0}}), bottom = MakeLine({{1, 3}, {2, 3}});
  const std::map<std::pair<int, int>, int> visits{{{0, 0}, 5}, {{0, 1}, 4}, {{0, 2}, 1}, {{0, 3}, 1},
                                                  {{1, 0}, 4}, {{1, 1}, 5}, {{1, 2}, 7}, {{1, 3}, 6},
                                                  {{2, 0}, 1}, {{2, 1}, 1}, {{2, 2}, 2}, {{2, 3}, 3}};
  const uint8_t textBytes[3] = {10, 100, 250};
  TDibOwner text = SolidDib24(1, 1, textBytes[0], textBytes[1], textBytes[2]);
  for (int m : {0, 204, 255}) {
    TDibOwner mask = SolidDib24(1, 1, uint8_t(m), 7, 7);  // only the blue byte counts
    TDibOwner result = SolidDib24(5, 5, 200, 200, 200);
    WarpText(*result, *text, *mask, 1.0, top, bottom);
    const double a = (255 - m) / 255.0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        const auto it = visits.find({x, y});
        const int k = it == visits.end() ? 0 : it->second;
        for (int b = 0; b < 3; ++b) {
          double v = 200;
          for (int n = 0; n < k; ++n) v = std::nearbyint(v * (1 - a) + textBytes[b] * a);
          const int expected = m == 0 && k > 0 ? textBytes[b] : m == 255 ? 200 : int(v);
          EXPECT_EQ(PixelAt(*result, x, y)[b], expected) << "m " << m << " at " << x << "," << y;
        }
      }
  }
  // Reached twice with a = 0.2: about 1 - 0.8^2 of the way, not 0.2.
  TDibOwner mask = SolidDib24(1, 1, 204, 0, 0);
  TDibOwner black = SolidDib24(1, 1, 0, 0, 0);
  TDibOwner result = SolidDib24(5, 5, 255, 255, 255);
  WarpText(*result, *black, *mask, 1.0, top, bottom);
  EXPECT_EQ(PixelAt(*result, 2, 1)[0], 204);  // once
  EXPECT_EQ(PixelAt(*result, 2, 2)[0], 163);  // twice: 255 x 0.64 = 163.2
}

TEST(WarpText, CollapsedColumnsTakeTheMiddleMemoryRow) {
  // Top and bottom coincide: every column has L = 0. With an even height the
  // middle memory row (TH - 1) div 2 = 1 is row 2 counted from the top.
  const TLine line = MakeLine({{3, 3}, {5, 3}});
  for (auto [th, rowFromTop] : {std::pair{4, 2}, std::pair{5, 2}, std::pair{1, 0}}) {
    TDibOwner result = SolidDib24(9, 7, 255, 255, 255);
    TDibOwner text = AddressLayer(6, th);
    TDibOwner mask = SolidDib24(6, th, 0, 0, 0);
    WarpText(*result, *text, *mask, 1.0, line, line);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool reached = y == 3 && x >= 2 && x <= 6;  // T and its shifted neighbours
        ASSERT_EQ(Painted(*result, x, y), reached) << x << "," << y << " th " << th;
        if (reached) {
          EXPECT_EQ(PixelAt(*result, x, y)[1], rowFromTop) << x << " th " << th;
        }
      }
    EXPECT_EQ(SourceColumn(PixelAt(*result, 2, 3)), 0);
    EXPECT_EQ(SourceColumn(PixelAt(*result, 6, 3)), 5);
  }
}

TEST(WarpText, LineWithoutSamplesReadsAsTheTopLeftCorner) {
  const TLine top = MakeLine({{10, 5}, {12, 5}});
  const TLine empty;
  TDibOwner text = AddressLayer(4, 12);
  TDibOwner mask = SolidDib24(4, 12, 0, 0, 0);
  TDibOwner white = SolidDib24(20, 20, 255, 255, 255);

  TDibOwner result(MakeDIBCopy(*white));
  WarpText(*result, *text, *mask, 1.0, top, empty);
  // Every segment runs from the top sample to (0, 0): the corner is the
  // bottom sample, at distance L, so it takes the layer's last row.
  ASSERT_TRUE(Painted(*result, 0, 0));
  EXPECT_EQ(PixelAt(*result, 0, 0)[1], 11);
  EXPECT_EQ(PixelAt(*result, 12, 5)[1], 0);
  EXPECT_FALSE(Painted(*result, 0, 10));
  EXPECT_FALSE(Painted(*result, 15, 15));
  EXPECT_TRUE(FastMatchesLiteral(*white, *text, *mask, 1.0, top, empty));

  // And the other way round: the top line missing.
  TDibOwner flipped(MakeDIBCopy(*white));
  WarpText(*flipped, *text, *mask, 1.0, empty, top);
  EXPECT_EQ(PixelAt(*flipped, 0, 0)[1], 0);
  EXPECT_TRUE(FastMatchesLiteral(*white, *text, *mask, 1.0, empty, top));
}

TEST(WarpText, SegmentsLeavingThePictureAreClippedNotWrapped) {
  // The same envelope on a small picture and, shifted, on a large one: the
  // small result must be exactly the window of the large one.
  const int ox = 40, oy = 30, w = 21, h = 13;
  auto envelope = [](int dx, int dy) {
    return std::pair{MakeLine({{-9 + dx, 2 + dy}, {8 + dx, -6 + dy}, {30 + dx, 4 + dy}}),
                     MakeLine({{-4 + dx, 25 + dy}, {12 + dx, 9 + dy}, {26 + dx, 18 + dy}})};
  };
  TDibOwner text = RandomDib24(37, 23, 3);
  TDibOwner mask = RandomDib24(37, 23, 4);
  TDibOwner small = RandomDib24(w, h, 1);
  TDibOwner large = SolidDib24(w + 2 * ox, h + 2 * oy, 1, 2, 3);
  for (int y = 0; y < h; ++y) std::memcpy(PixelAt(*large, ox, oy + y), PixelAt(*small, 0, y), size_t(3 * w));

  const auto [top, bottom] = envelope(0, 0);
  const auto [bigTop, bigBottom] = envelope(ox, oy);
  EXPECT_TRUE(FastMatchesLiteral(*small, *text, *mask, 1.0, top, bottom));
  WarpText(*small, *text, *mask, 1.0, top, bottom);
  WarpText(*large, *text, *mask, 1.0, bigTop, bigBottom);
  for (int y = 0; y < h; ++y)
    EXPECT_EQ(std::memcmp(PixelAt(*large, ox, oy + y), PixelAt(*small, 0, y), size_t(3 * w)), 0) << y;
}

TEST(WarpText, WidePicturesAgreeAcrossBandsOfRows) {
  // Rows this long are composed in bands of a few dozen rows; walks of both
  // kinds cross the band edges.
  TDibOwner start = RandomDib24(6000, 300, 11);
  TDibOwner text = RandomDib24(50, 60, 12);
  TDibOwner mask = RandomDib24(50, 60, 13);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 50; ++x) PixelAt(*mask, x, y)[0] = (x + y) % 3 == 0 ? 0 : (x * y) % 5 == 0 ? 255 : x;
  // Upright columns, then lying ones between two steep lines.
  EXPECT_TRUE(FastMatchesLiteral(*start, *text, *mask, 1.0, MakeLine({{2950, -10}, {3000, 40}, {3060, 5}}),
                                 MakeLine({{2940, 310}, {3010, 200}, {3050, 290}})));
  EXPECT_TRUE(FastMatchesLiteral(*start, *text, *mask, 1.0, MakeLine({{2950, 10}, {2960, 290}}),
                                 MakeLine({{3100, 280}, {3050, 20}})));
}

TEST(WarpText, FarContourPoints) {
  TDibOwner text = RandomDib24(9, 40, 8);
  TDibOwner mask = RandomDib24(9, 40, 9);
  TDibOwner start = RandomDib24(23, 17, 10);
  const TLine bottom = MakeLine({{0, 10}, {20, 10}});
  // Distances beyond 32 bits: the walks enter the picture after 70000 steps.
  EXPECT_TRUE(FastMatchesLiteral(*start, *text, *mask, 1.0, MakeLine({{-70000, -3}, {-70000, -3}}), bottom));
  EXPECT_TRUE(FastMatchesLiteral(*start, *text, *mask, 1.0, MakeLine({{-400, 30}, {15, 3}}), bottom));
  // Beyond the mapping's range the columns are skipped, quickly.
  const TLine lost = MakeLine({{-(1 << 30), 0}, {-(1 << 30), 0}});
  TDibOwner result(MakeDIBCopy(*start));
  WarpText(*result, *text, *mask, 1.0, lost, bottom);
  EXPECT_TRUE(SamePixels(*result, *start));
  const TLine extreme = MakeLine({{INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX}});
  WarpText(*result, *text, *mask, 1.0, bottom, extreme);
  EXPECT_TRUE(SamePixels(*result, *start));
}

TEST(WarpText, DegenerateInputsDrawNothing) {
  const TLine top = MakeLine({{2, 2}, {12, 2}}), bottom = MakeLine({{2, 9}, {12, 9}});
  const TLine dot = MakeLine({{5, 5}, {5, 5}});  // a single sample
  TDibOwner start = RandomDib24(15, 12, 1);
  TDibOwner text = RandomDib24(6, 5, 2);
  TDibOwner mask = SolidDib24(6, 5, 0, 0, 0);
  TDibOwner otherMask = SolidDib24(6, 4, 0, 0, 0);
  TDib none;
  TDib eightBit;
  newdib(eightBit, 6, 5, 8, nullptr, 0);
  TDibOwner eightBitOwner(eightBit);
  struct Case {
    const char* name;
    const TDib& text;
    const TDib& mask;
    const TLine& top;
    const TLine& bottom;
    double opacity;
  };
  const TLine empty;
  const Case cases[] = {
      {"no text layer", none, *mask, top, bottom, 1.0},
      {"no mask", *text, none, top, bottom, 1.0},
      {"mask of another size", *text, *otherMask, top, bottom, 1.0},
      {"8-bit layer", eightBit, *mask, top, bottom, 1.0},
      {"no samples", *text, *mask, empty, empty, 1.0},
      {"a single column", *text, *mask, dot, dot, 1.0},
      {"a single column over none", *text, *mask, empty, dot, 1.0},
      {"opacity 0", *text, *mask, top, bottom, 0.0},
      {"opacity NaN", *text, *mask, top, bottom, std::nan("")},
  };
  for (const Case& c : cases) {
    TDibOwner result(MakeDIBCopy(*start));
    WarpText(*result, c.text, c.mask, c.opacity, c.top, c.bottom);
    EXPECT_TRUE(SamePixels(*result, *start)) << c.name;
  }
  WarpText(none, *text, *mask, 1.0, top, bottom);  // no destination: nothing to do

  // A one-pixel layer and a one-column layer still draw.
  TDibOwner result(MakeDIBCopy(*start));
  TDibOwner tiny = SolidDib24(1, 1, 0, 0, 0);
  WarpText(*result, *tiny, *tiny, 1.0, top, bottom);
  EXPECT_FALSE(SamePixels(*result, *start));
  EXPECT_TRUE(FastMatchesLiteral(*start, *tiny, *tiny, 1.0, top, bottom));
}

TEST(WarpText, MatchesTheLiteralMappingOnRandomEnvelopes) {
  std::mt19937 rng(2024);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 150; ++round) {
    const int rw = uniform(1, 70), rh = uniform(1, 50), tw = uniform(1, 40), th = uniform(1, 40);
    auto randomLine = [&]() {
      TLine line;
      const int kind = uniform(0, 9);
      const int vertices = kind == 0 ? 0 : kind == 1 ? 1 : uniform(2, 5);
      for (int v = 0; v < vertices; ++v) line.AddPoint(uniform(-25, rw + 25), uniform(-25, rh + 25));
      line.Rasterize();
      return line;
    };
    const TLine top = randomLine();
    // Now and then the same line twice (every column L = 0) or a crossing one.
    const TLine bottom = uniform(0, 7) == 0 ? top : randomLine();
    TDibOwner start = RandomDib24(rw, rh, unsigned(round));
    TDibOwner text = RandomDib24(tw, th, unsigned(round + 1000));
    TDibOwner mask = RandomDib24(tw, th, unsigned(round + 2000));
    // Mostly fully covered or empty, with some partial coverage. Every other
    // round has the few levels of a shadow: few pairs of coverage and source
    // byte, which the blending keeps tables of.
    const bool shadowLike = round % 2 == 0;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        uint8_t& m = PixelAt(*mask, x, y)[0];
        const int pick = uniform(0, 9);
        m = pick < 4 ? 0 : pick < 8 ? 255 : shadowLike ? uint8_t(60 + 70 * (m % 3)) : m;
        if (shadowLike)
          for (int k = 0; k < 3; ++k) PixelAt(*text, x, y)[k] &= 0xc0;
      }
    const double opacity = round % 10 == 9 ? 0.37 : 1.0;
    ASSERT_TRUE(FastMatchesLiteral(*start, *text, *mask, opacity, top, bottom)) << "round " << round;
  }
}

TEST(RenderDib, FrameOrderDoesNotMatterWithoutAFrame) {
  TPictures pictures;
  TLines lines;
  SetDefaultLines(lines, 450, 200);
  pictures.ResultDib.reset(RandomDib24(450, 200, 1).release());
  pictures.TextDib.reset(RandomDib24(300, 120, 2).release());
  pictures.MaskDib.reset(RandomDib24(300, 120, 3).release());
  TSettings settings;
  settings.frame.style = TFrameStyle::None;
  TDibOwner start(MakeDIBCopy(*pictures.ResultDib));

  settings.frame.overText = false;
  RenderDib(settings, pictures, lines[TopLine], lines[BottomLine]);
  TDibOwner under(MakeDIBCopy(*pictures.ResultDib));
  pictures.ResultDib.reset(MakeDIBCopy(*start));
  settings.frame.overText = true;
  RenderDib(settings, pictures, lines[TopLine], lines[BottomLine]);
  EXPECT_TRUE(SamePixels(*pictures.ResultDib, *under));

  // Without a result picture the stage does nothing rather than fail.
  TPictures empty;
  RenderDib(settings, empty, lines[TopLine], lines[BottomLine]);
  EXPECT_FALSE(empty.ResultDib);
}

// The rows are split into parts drawn side by side, each in bands of a few
// rows. Whatever the split, and for columns upright, slanted or lying, near
// their top sample or far from it, the bytes are the literal mapping's.
TEST(WarpText, SameBytesWhateverTheSplit) {
  std::mt19937 rng(99);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    // Now and then rows long enough for bands of a few rows.
    const bool wide = round % 8 == 0;
    const int rw = wide ? uniform(2000, 4000) : uniform(1, 120), rh = uniform(1, 90);
    const int tw = uniform(1, 60), th = uniform(1, 60);
    const int x0 = wide ? uniform(0, rw - 100) : 0, span = wide ? 100 : rw;
    TLine top, bottom;
    switch (round % 4) {
      case 0:  // upright columns, leaning by up to a quarter
        top.AddPoint(x0 + uniform(-10, 10), uniform(-30, rh / 3));
        top.AddPoint(x0 + span + uniform(-10, 10), uniform(-30, rh / 3));
        bottom.AddPoint(top.GetPoint(0).X + uniform(-rh / 4, rh / 4), rh + uniform(-rh / 3, 30));
        bottom.AddPoint(top.GetPoint(1).X + uniform(-rh / 4, rh / 4), rh + uniform(-rh / 3, 30));
        break;
      case 1:  // the top sample far above the picture
        top.AddPoint(x0, -uniform(200, 3000));
        top.AddPoint(x0 + span, -uniform(200, 3000));
        bottom.AddPoint(x0 + uniform(-5, 5), rh + 3);
        bottom.AddPoint(x0 + span + uniform(-5, 5), rh + 3);
        break;
      case 2:  // a rectangle: every column as long as the others
        top.AddPoint(x0 + 2, uniform(-20, rh / 2));
        top.AddPoint(x0 + span - 2, top.GetPoint(0).Y);
        bottom.AddPoint(x0 + 2, top.GetPoint(0).Y + uniform(0, rh + 20));
        bottom.AddPoint(x0 + span - 2, bottom.GetPoint(0).Y);
        break;
      default:  // anything, crossing lines included
        for (TLine* line : {&top, &bottom})
          for (int v = uniform(2, 4); v > 0; --v)
            line->AddPoint(x0 + uniform(-25, span + 25), uniform(-25, rh + 25));
        break;
    }
    top.Rasterize();
    bottom.Rasterize();
    TDibOwner start = RandomDib24(rw, rh, unsigned(round));
    TDibOwner text = RandomDib24(tw, th, unsigned(round + 1000));
    TDibOwner mask = RandomDib24(tw, th, unsigned(round + 2000));
    // Coverage in areas, as lettering has it, with soft edges.
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        const int area = (x / 7 + y / 5) % 3;
        PixelAt(*mask, x, y)[0] = area == 0 ? 0 : area == 1 ? 255 : uint8_t(40 * (x % 7));
      }
    TDibOwner literal(MakeDIBCopy(*start));
    ReferenceWarpText(*literal, *text, *mask, 1.0, top, bottom);
    for (int threads : {1, 2, 3, 8}) {
      TScopedThreads split(threads);
      TDibOwner fast(MakeDIBCopy(*start));
      WarpText(*fast, *text, *mask, 1.0, top, bottom);
      ASSERT_TRUE(SamePixels(*fast, *literal)) << "round " << round << ", " << threads << " parts";
    }
  }
}
