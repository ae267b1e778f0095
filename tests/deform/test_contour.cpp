/*
 * Checks the contour deformation Disorb piece by piece and as a whole. The pieces are the seeded
 * generator, the amplitude taken from the picture size and strength, the sine and random-walk
 * offset lists, and the row and column shifts. The whole effect is then compared with
 * ReferenceDisorb, a slow version written in this file, across odd sizes, extreme offsets and
 * several thread splits. The reference makes the row offsets first and the column offsets second
 * from one generator state, so in random mode the columns continue the sequence the rows began,
 * and Disorb must keep that same order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "deform/Contour.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"
#include "support/ScopedThreads.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sets only mode, strength and count; every other contour field keeps its default.
TContourSettings Contour(TContourMode mode, int strength, int count) {
  TContourSettings c;
  c.mode = mode;
  c.strength = strength;
  c.count = count;
  return c;
}

// The effect written out pixel by pixel: its own generator, a per-pixel row
// pass and a column pass that reads from a copy.
void ReferenceDisorb(const TDib& d, TContourMode mode, int strength, int count) {
  // Each pixel is 3 bytes, read through PixelAt and DibLine.
  const int w = DibWidth(d), h = DibHeight(d);
  // A count below 1 is treated as 1, matching the sine case that passes count 0.
  int n = count < 1 ? 1 : count;
  // Amplitude is a twentieth of the two sides times strength percent, truncated: 450 x 200 at
  // strength 20 gives 650 / 20 = 32.5, times 0.2 = 6.5, so 6.
  const int a = int(std::trunc((h + w) / 20.0 * strength / 100.0));
  // An even count is raised to the next odd one, so the random step range -n/2..+n/2 is symmetric:
  // with n = 5 the draws 0..4 become steps -2..+2.
  if (mode == TContourMode::Random && n % 2 == 0) ++n;
  // One generator state serves both offset lists, so the column offsets continue where the row
  // offsets stopped.
  uint32_t s = 1024;
  auto offsets = [&](int len) {
    std::vector<int> o(size_t(len), 0);
    int walk = 0;
    for (int i = 0; i < len; ++i) {
      // The angle runs from 0 to 360 x n degrees over the list, so both ends are sin of a whole
      // number of turns and truncate to 0; a list of length 1 stays at 0, which also avoids
      // dividing by zero.
      if (mode == TContourMode::Sine) {
        if (len > 1)
          o[size_t(i)] = int(std::trunc(std::sin(double(i) / (len - 1) * 360 * n * kPi / 180) * a));
      } else {
        // Unsigned 32-bit arithmetic makes the multiply and add wrap modulo 2^32.
        s = s * 134775813u + 1u;
        // The high 32 bits of state x n give a draw in 0..n-1; subtracting n/2 centres it into a
        // step.
        walk += int((uint64_t(s) * uint64_t(n)) >> 32) - n / 2;
        // The walk is clamped after every step and continues from the bound, so it can sit at plus
        // or minus a for several samples.
        walk = walk < -a ? -a : walk > a ? a : walk;
        o[size_t(i)] = walk;
      }
    }
    return o;
  };
  // One offset per row; a positive offset moves the row right, so pixel x takes the source at x -
  // offset, and uncovered pixels become 255 (white).
  const std::vector<int> ro = offsets(h);
  // The row pass writes into a separate buffer because it reads other pixels of the same row;
  // shifting in place would read pixels that were already moved.
  std::vector<uint8_t> line(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const int sx = x - ro[size_t(y)];
        line[size_t(3 * x + k)] = (sx >= 0 && sx < w) ? PixelAt(d, sx, y)[k] : 255;
      }
    for (int b = 0; b < 3 * w; ++b) DibLine(d, y)[b] = line[size_t(b)];
  }
  // In random mode these draws follow the h draws used for the rows.
  const std::vector<int> co = offsets(w);
  // The column pass reads from a copy of the row-shifted picture for the same reason the row pass
  // uses a buffer.
  TDibOwner copy(MakeDIBCopy(d));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const int sy = y - co[size_t(x)];
      for (int k = 0; k < 3; ++k) PixelAt(d, x, y)[k] = (sy >= 0 && sy < h) ? PixelAt(*copy, x, sy)[k] : 255;
    }
}

}  // namespace

TEST(DisorbRandom, FirstDrawsFromSeed1024) {
  // state' = state * 0x08088405 + 1 (mod 2^32); draw = (state' * n) >> 32.
  // 1024 * 0x08088405 = 0x20'2210'1400, so the first state is 0x22101401.
  struct Step {
    uint32_t state;
    uint32_t draw5, draw3;
  };
  // Both generators start from the same seed and advance once per call, so they step through the
  // same states; only the draws differ, because the draw scales the state by n.
  const Step steps[] = {
      {0x22101401u, 0, 0}, {0x9ca8e806u, 3, 1}, {0x971fa01fu, 2, 1},
      {0x3b261c9cu, 1, 0}, {0x935eff0du, 2, 1}, {0x3cc5af42u, 1, 0},
  };
  TDisorbRandom five, three;
  for (const Step& s : steps) {
    EXPECT_EQ(five.Next(5), s.draw5);
    EXPECT_EQ(five.state, s.state);
    EXPECT_EQ(three.Next(3), s.draw3);
  }
}

// Worked cases: 3000 x 1333 at 20 gives 4333 / 20 x 0.2 = 43.3, so 43; 10 x 9 at 100 gives 0.95,
// so 0; 10 x 10 gives exactly 1; a negative strength gives 0, not a negative amplitude.
TEST(DisorbAmplitude, TruncatesATwentiethOfTheSidesTimesStrength) {
  struct Case {
    int w, h, strength, a;
  };
  for (const Case& c :
       {Case{400, 100, 20, 5}, Case{450, 200, 20, 6}, Case{3000, 1333, 20, 43}, Case{450, 200, 100, 32},
        Case{10, 9, 100, 0}, Case{10, 10, 100, 1}, Case{450, 200, 0, 0}, Case{450, 200, -50, 0}})
    EXPECT_EQ(DisorbAmplitude(c.w, c.h, c.strength), c.a) << c.w << "x" << c.h << " at " << c.strength;
}

TEST(DisorbOffsets, SineRunsCountPeriodsFromZeroToZero) {
  struct Case {
    int length, count, i, expected;
  };
  // With a = 7, length 101 and count 1, index 25 is a quarter turn (sin 90 degrees = 1, so 7) and
  // 75 is three quarters (-7); with length 401 and count 5 a turn spans 80 samples, so 20 and 60
  // are the peaks.
  const int a = 7;
  for (const Case& c : {Case{101, 1, 0, 0}, Case{101, 1, 25, a}, Case{101, 1, 50, 0}, Case{101, 1, 75, -a},
                        Case{101, 1, 100, 0}, Case{401, 5, 20, a}, Case{401, 5, 60, -a}, Case{401, 5, 400, 0},
                        Case{101, 0, 25, a}}) {  // a count below 1 counts as 1
    TDisorbRandom r;
    const std::vector<int> o = DisorbOffsets(TContourMode::Sine, c.length, c.count, a, r);
    ASSERT_EQ(o.size(), size_t(c.length));
    EXPECT_EQ(o[size_t(c.i)], c.expected) << "length " << c.length << " count " << c.count << " i " << c.i;
    // The sine offsets never advance the generator, which keeps a shared generator in step for any
    // later random draws.
    EXPECT_EQ(r.state, kDisorbSeed) << "sine offsets draw nothing";
  }
  TDisorbRandom r;
  // A single sample has no span to divide, so it is 0; mode None produces no offsets at all.
  EXPECT_EQ(DisorbOffsets(TContourMode::Sine, 1, 5, a, r), std::vector<int>{0});
  EXPECT_TRUE(DisorbOffsets(TContourMode::None, 10, 5, a, r).empty());
}

TEST(DisorbOffsets, RandomWalkFollowsTheDrawsAndItsBound) {
  // n = 5, k = 2: draws 0, 3, 2, 1, 2, 1 are steps -2, +1, 0, -1, 0, -1.
  TDisorbRandom wide;
  EXPECT_EQ(DisorbOffsets(TContourMode::Random, 6, 5, 100, wide), (std::vector<int>{-2, -1, -1, -2, -2, -3}));
  TDisorbRandom narrow;
  // With a bound of 2 the last step of -1 from -2 is clamped, so the walk stays at -2 instead of
  // reaching -3.
  EXPECT_EQ(DisorbOffsets(TContourMode::Random, 6, 5, 2, narrow), (std::vector<int>{-2, -1, -1, -2, -2, -2}));
  // Count 4 becomes 5: the same walk.
  TDisorbRandom even;
  EXPECT_EQ(DisorbOffsets(TContourMode::Random, 6, 4, 100, even), (std::vector<int>{-2, -1, -1, -2, -2, -3}));

  // Steps up to +-50 never leave +-3, and reach both ends.
  TDisorbRandom r;
  // Count 100 is raised to 101, giving steps from -50 to +50; over 2000 samples the clamp must
  // hold the walk to the range -3..3 and touch both ends.
  const std::vector<int> big = DisorbOffsets(TContourMode::Random, 2000, 100, 3, r);
  int lo = 0, hi = 0;
  for (int v : big) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 3);
}

TEST(DisorbOffsets, RandomStepRangeByCount) {
  TDisorbRandom one;
  // With n = 1 every draw is 0 and 1 / 2 is 0, so every step is 0, yet each sample still advances
  // the state.
  for (int v : DisorbOffsets(TContourMode::Random, 500, 1, 50, one)) ASSERT_EQ(v, 0);
  EXPECT_NE(one.state, kDisorbSeed) << "count 1 still draws";

  // Count 2 becomes 3: steps -1, 0 and +1 all occur, nothing larger.
  TDisorbRandom two;
  // A bound of 1000 is never reached by 500 steps of at most 1, so every difference seen is an
  // unclamped step.
  const std::vector<int> o = DisorbOffsets(TContourMode::Random, 500, 2, 1000, two);
  bool seen[3] = {false, false, false};
  int previous = 0;
  for (int v : o) {
    const int step = v - previous;
    ASSERT_GE(step, -1);
    ASSERT_LE(step, 1);
    seen[step + 1] = true;
    previous = v;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// Only row 1 gets an offset, so rows 0 and 2 must come out untouched.
TEST(DisorbShift, RowsMoveSidewaysAndUncoverWhite) {
  struct Case {
    int offset;
    int whiteFrom, whiteTo;  // painted white, inclusive; from > to: none
  };
  const int w = 6;
  // A shift of +2 uncovers x 0..1, a shift of -2 uncovers x 4..5, and any magnitude of 6 or more
  // (the row width) blanks the whole row.
  for (const Case& c : {Case{0, 1, 0}, Case{2, 0, 1}, Case{-2, 4, 5}, Case{5, 0, 4}, Case{6, 0, 5},
                        Case{-6, 0, 5}, Case{100, 0, 5}, Case{-100, 0, 5}}) {
    TDibOwner d = RandomDib24(w, 3, 11);
    TDibOwner before(MakeDIBCopy(*d));
    DisorbShiftRows(*d, {0, c.offset, 0});
    for (int x = 0; x < w; ++x) {
      const bool white = x >= c.whiteFrom && x <= c.whiteTo;
      if (white) {
        EXPECT_TRUE(IsWhite(PixelAt(*d, x, 1))) << "offset " << c.offset << " x " << x;
      } else {
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(PixelAt(*d, x, 1)[k], PixelAt(*before, x - c.offset, 1)[k]) << "offset " << c.offset;
      }
      for (int y : {0, 2})
        for (int k = 0; k < 3; ++k) EXPECT_EQ(PixelAt(*d, x, y)[k], PixelAt(*before, x, y)[k]);
    }
  }
}

TEST(DisorbShift, ColumnsMoveDownOrUpFromTheUnshiftedPicture) {
  const int w = 7, h = 5;
  // Column 0 stays in place; -5 and 9 move their columns entirely out of the 5 rows, so those
  // columns come out all white.
  const std::vector<int> offsets{0, 2, 2, -1, -5, 9, 1};
  TDibOwner d = RandomDib24(w, h, 12);
  TDibOwner before(MakeDIBCopy(*d));
  DisorbShiftColumns(*d, offsets);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const int sy = y - offsets[size_t(x)];  // "down" is a larger y from the top
      if (sy < 0 || sy >= h) {
        EXPECT_TRUE(IsWhite(PixelAt(*d, x, y))) << x << "," << y;
      } else {
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(PixelAt(*d, x, y)[k], PixelAt(*before, x, sy)[k]) << x << "," << y;
      }
    }
}

TEST(Disorb, NoDeformationOrUnknownModeLeavesTheLayer) {
  // Values 3 and -1 are casts outside the named modes; like None they must leave every pixel as it
  // was.
  for (TContourMode mode : {TContourMode::None, TContourMode(3), TContourMode(-1)}) {
    TDibOwner d = RandomDib24(40, 30, 3);
    TDibOwner before(MakeDIBCopy(*d));
    Disorb(*d, Contour(mode, 100, 5));
    EXPECT_TRUE(SamePixels(*d, *before)) << int(mode);
  }
}

TEST(Disorb, RandomCountOneLeavesTheLayer) {
  TDibOwner d = RandomDib24(60, 40, 4);
  TDibOwner before(MakeDIBCopy(*d));
  // Count 1 makes every random offset 0 (see RandomStepRangeByCount), so the picture is unchanged
  // even at strength 100.
  Disorb(*d, Contour(TContourMode::Random, 100, 1));
  EXPECT_TRUE(SamePixels(*d, *before));
}

TEST(Disorb, MatchesThePixelByPixelEffect) {
  struct Case {
    int w, h;
    TContourMode mode;
    int strength, count;
  };
  // The sizes cover 1-pixel-wide and 1-pixel-high pictures and amplitudes larger than a side: 6 x
  // 200 at strength 100 gives 10, beyond the 6-pixel rows.
  for (const Case& c :
       {Case{400, 100, TContourMode::Sine, 20, 5}, Case{97, 61, TContourMode::Sine, 100, 3},
        Case{97, 61, TContourMode::Random, 20, 5}, Case{120, 45, TContourMode::Random, 100, 30},
        Case{6, 200, TContourMode::Sine, 100, 2},  // offsets beyond the row length
        Case{200, 6, TContourMode::Random, 100, 100}, Case{1, 50, TContourMode::Sine, 100, 1},
        Case{50, 1, TContourMode::Sine, 100, 1}, Case{1, 1, TContourMode::Random, 100, 5}}) {
    TDibOwner d = RandomDib24(c.w, c.h, 5);
    TDibOwner expected(MakeDIBCopy(*d));
    Disorb(*d, Contour(c.mode, c.strength, c.count));
    ReferenceDisorb(*expected, c.mode, c.strength, c.count);
    EXPECT_TRUE(SamePixels(*d, *expected))
        << c.w << "x" << c.h << " mode " << int(c.mode) << " strength " << c.strength << " count " << c.count;
  }
}

// Rows and columns move in stretches side by side; any split gives the
// pixel-by-pixel result.
TEST(Disorb, SameBytesWhateverTheSplit) {
  for (TContourMode mode : {TContourMode::Sine, TContourMode::Random})
    for (int threads : {1, 2, 3, 8}) {
      // TScopedThreads sets the number of parts for this iteration only; each split must give the
      // same bytes as the reference.
      TScopedThreads split(threads);
      TDibOwner d = RandomDib24(410, 150, 6);
      TDibOwner expected(MakeDIBCopy(*d));
      Disorb(*d, Contour(mode, 60, 7));
      ReferenceDisorb(*expected, mode, 60, 7);
      EXPECT_TRUE(SamePixels(*d, *expected)) << "mode " << int(mode) << ", " << threads << " parts";
    }
}

TEST(Disorb, EqualLayersShiftIdentically) {
  for (TContourMode mode : {TContourMode::Sine, TContourMode::Random}) {
    TDibOwner a = RandomDib24(90, 70, 8);
    TDibOwner b(MakeDIBCopy(*a));
    TDibOwner untouched(MakeDIBCopy(*a));
    // The generator starts again from the seed on each call, so equal input gives equal output;
    // the check against the untouched copy shows that these settings really do move pixels.
    Disorb(*a, Contour(mode, 50, 4));
    Disorb(*b, Contour(mode, 50, 4));
    EXPECT_TRUE(SamePixels(*a, *b)) << int(mode);
    EXPECT_FALSE(SamePixels(*a, *untouched)) << int(mode);
  }
}

TEST(Disorb, TooLargeOffsetBlanksTheRow) {
  // 4 x 200 at strength 100: A = 10, far beyond the row length.
  TDibOwner d = SolidDib24(4, 200, 0, 0, 0);
  Disorb(*d, Contour(TContourMode::Sine, 100, 1));
  // Reusing one generator for both lists is harmless here because sine offsets draw nothing.
  TDisorbRandom r;
  const std::vector<int> rows = DisorbOffsets(TContourMode::Sine, 200, 1, 10, r);
  const std::vector<int> columns = DisorbOffsets(TContourMode::Sine, 4, 1, 10, r);
  // Row 50 of 200 is sin(50 / 199 x 360 degrees), just under 1, so 10 x 0.9999 truncates to 9,
  // which is more than the 4-pixel row width.
  ASSERT_EQ(rows[50], 9);
  // Row 50 moves beyond the picture; a zero-offset column keeps it in place.
  ASSERT_EQ(columns[0], 0);
  EXPECT_TRUE(IsWhite(PixelAt(*d, 0, 50)));
  // The first row's offset is sin 0 = 0 and column 0's offset is 0, so this black pixel stays
  // black.
  EXPECT_EQ(PixelAt(*d, 0, 0)[0], 0);  // row 0 does not move
}

TEST(Disorb, LeavesOtherDepthsAndEmptyRecordsAlone) {
  TDib d;
  // An 8-bit DIB is not a 24-bit layer, so Disorb must leave its bytes alone; the owner frees it
  // at the end of the test.
  newdib(d, 20, 20, 8, nullptr, 0);
  TDibOwner owner(d);
  d.Bits[7] = 42;
  Disorb(d, Contour(TContourMode::Sine, 100, 5));
  EXPECT_EQ(d.Bits[7], 42);
  // A default-constructed TDib with no pixels must simply return.
  Disorb(TDib{}, Contour(TContourMode::Random, 100, 5));
}
