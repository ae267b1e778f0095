/*
 * Checks TLine, a list of vertices that Rasterize turns into pixel samples. Each segment gives its
 * pixels from start to end, both ends included, so an inner vertex appears twice. Samples are
 * rebuilt only by Rasterize, so they go stale after an edit. Out-of-range reads give (0, 0) and
 * out-of-range writes do nothing. The file also checks the default top and bottom lines for a
 * work-area size, and the sample limit beyond which a line gets no samples at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "deform/Lines.h"
#include "support/LineTestUtil.h"

namespace {

// Takes the vector by value, so the caller's copy is left as it was.
std::vector<TPoint> Reversed(std::vector<TPoint> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(TLine, RasterizesSegmentsPixelByPixel) {
  struct Case {
    const char* name;
    std::vector<TPoint> vertices, samples;
  };
  // From (0, 0) to (5, 2) there is one sample per x step, and y advances twice over six samples.
  const std::vector<TPoint> shallow{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
  const std::vector<TPoint> steep{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
  // Fewer than two vertices give no samples; a zero-length segment gives its single point.
  const Case cases[] = {
      {"no vertex", {}, {}},
      {"one vertex", {{7, 3}}, {}},
      {"x major", {{0, 0}, {5, 2}}, shallow},
      {"x major reversed", {{5, 2}, {0, 0}}, Reversed(shallow)},
      {"y major", {{0, 0}, {2, 5}}, steep},
      {"y major reversed", {{2, 5}, {0, 0}}, Reversed(steep)},
      {"45 degrees counts as x major", {{0, 0}, {-3, 3}}, {{0, 0}, {-1, 1}, {-2, 2}, {-3, 3}}},
      {"inner vertex twice",
       {{0, 0}, {3, 0}, {3, 2}},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}, {3, 1}, {3, 2}}},
      {"zero-length segment", {{4, 4}, {4, 4}}, {{4, 4}}},
      {"zero-length segment inside", {{0, 0}, {1, 0}, {1, 0}}, {{0, 0}, {1, 0}, {1, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Rasterized(c.vertices)), Show(c.samples)) << c.name;
}

TEST(TLine, BackwardSegmentsGiveTheForwardPixelsReversed) {
  // Both directions, every octant, ties included.
  for (int x = -6; x <= 6; ++x)
    for (int y = -6; y <= 6; ++y) {
      const auto forward = Rasterized({{1, 2}, {1 + x, 2 + y}});
      const auto backward = Rasterized({{1 + x, 2 + y}, {1, 2}});
      // A segment yields max(|dx|, |dy|) + 1 samples, and going backward must give exactly the
      // same pixels reversed, so rounding ties must resolve the same way in both directions.
      ASSERT_EQ(forward.size(), size_t(std::max(std::abs(x), std::abs(y)) + 1));
      EXPECT_EQ(forward.front(), (TPoint{1, 2}));
      EXPECT_EQ(forward.back(), (TPoint{1 + x, 2 + y}));
      EXPECT_EQ(Show(backward), Show(Reversed(forward))) << x << "," << y;
    }
}

TEST(TLine, RasterizeReplacesStaleSamples) {
  TLine line;
  line.AddPoint(0, 0);
  line.AddPoint(9, 0);
  line.Rasterize();
  // SetPoint moves the second vertex to (2, 0) but keeps the 10 samples from (0, 0)-(9, 0) until
  // Rasterize runs again.
  line.SetPoint(1, 2, 0);
  EXPECT_EQ(line.SampleCount(), 10);  // stale until rasterised
  line.Rasterize();
  EXPECT_EQ(Show(line.Samples()), "(0,0)(1,0)(2,0)");
}

TEST(TLine, OutOfRangeAccessIsHarmless) {
  TLine line;
  EXPECT_EQ(line.GetPoint(0), (TPoint{0, 0}));
  EXPECT_EQ(line.GetPoint(-1), (TPoint{0, 0}));
  EXPECT_EQ(line.GetSample(0), (TPoint{0, 0}));
  line.AddPoint(5, 6);
  line.AddPoint(7, 8);
  // Indices -1 and 2 lie outside the two vertices, so these writes are ignored.
  line.SetPoint(-1, 1, 1);
  line.SetPoint(2, 1, 1);
  EXPECT_EQ(line.GetPoint(0), (TPoint{5, 6}));
  EXPECT_EQ(line.GetPoint(1), (TPoint{7, 8}));
  EXPECT_EQ(line.GetPoint(2), (TPoint{0, 0}));
  EXPECT_EQ(line.GetPoint(-1), (TPoint{0, 0}));
  line.SetPoint(1, 9, 9);
  EXPECT_EQ(line.GetPoint(1), (TPoint{9, 9}));
  line.Rasterize();
  EXPECT_EQ(line.GetSample(line.SampleCount()), (TPoint{0, 0}));
  EXPECT_EQ(line.GetSample(-1), (TPoint{0, 0}));
  line.Clear();
  EXPECT_EQ(line.Count(), 0);
  EXPECT_EQ(line.SampleCount(), 0);
  EXPECT_EQ(line.GetSample(0), (TPoint{0, 0}));
}

TEST(TLine, DefaultLinesOfTheStartArea) {
  TLines lines;
  lines[DrawnTopLine].AddPoint(1, 1);  // a scratch line keeps its single vertex and gets no samples
  // Each margin is a twentieth of the side, truncated: 450 / 20 = 22.5 gives 22, 200 / 20 = 10,
  // and the far ends are 450 - 22 = 428 and 200 - 10 = 190.
  SetDefaultLines(lines, 450, 200);
  const TLine& top = lines[TopLine];
  const TLine& bottom = lines[BottomLine];
  EXPECT_EQ(Show(top.Points()), "(22,10)(428,10)");
  EXPECT_EQ(Show(bottom.Points()), "(22,190)(428,190)");
  // A horizontal line from x 22 to 428 gives 428 - 22 + 1 = 407 samples.
  ASSERT_EQ(top.SampleCount(), 407);
  ASSERT_EQ(bottom.SampleCount(), 407);
  for (int i = 0; i < 407; ++i) {
    EXPECT_EQ(top.GetSample(i), (TPoint{22 + i, 10}));
    EXPECT_EQ(bottom.GetSample(i), (TPoint{22 + i, 190}));
  }
  EXPECT_EQ(lines[DrawnTopLine].SampleCount(), 0);
  EXPECT_EQ(lines[DrawnBottomLine].SampleCount(), 0);

  // Again for another size: the old vertices are replaced, not appended to.
  SetDefaultLines(lines, 1000, 500);
  // At 1000 x 500 the margins are 50 and 25, so the top line has 950 - 50 + 1 = 901 samples.
  EXPECT_EQ(Show(lines[TopLine].Points()), "(50,25)(950,25)");
  EXPECT_EQ(Show(lines[BottomLine].Points()), "(50,475)(950,475)");
  EXPECT_EQ(lines[TopLine].SampleCount(), 901);
}

// However a line came about, one that would rasterise to more samples than
// the limit is never built.
TEST(TLine, TooLongLineGetsNoSamples) {
  TLine line;
  // A horizontal line one pixel short of the limit in length yields exactly kMaxEnvelopeSamples
  // samples, so the limit itself is allowed.
  line.SetPoints({{0, 0}, {int32_t(kMaxEnvelopeSamples) - 1, 0}});
  EXPECT_TRUE(line.Rasterize());
  EXPECT_EQ(line.SampleCount(), kMaxEnvelopeSamples);
  line.SetPoints({{0, 0}, {int32_t(kMaxEnvelopeSamples), 5}});
  // One sample over the limit makes Rasterize report failure and leave no samples, even stale
  // ones.
  EXPECT_FALSE(line.Rasterize());
  EXPECT_EQ(line.SampleCount(), 0);
  // This span does not fit in a 32-bit difference; Rasterize must still refuse it rather than
  // build samples.
  line.SetPoints({{INT32_MIN, 0}, {INT32_MAX, 0}});
  EXPECT_FALSE(line.Rasterize());
}
