/*
 * Checks the envelope presets. Tables give each preset's expected top and bottom vertices at 450 x
 * 200 and at 640 x 480, and the vertex lists are compared as strings made by Show.
 * ApplyEnvelopePreset replaces only the top and bottom lines and rasterises them, leaving the
 * drawn scratch lines alone. The spiral's vertex count follows its windings, which are clamped,
 * and NaN falls back to a fixed value. Bad preset numbers or sizes give no vertices and leave
 * every line as it was, and the smallest accepted area keeps all vertices inside its bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "deform/Presets.h"
#include "support/LineTestUtil.h"

namespace {

// preset is checked by its own number, not by its position in a table.
struct TPresetCase {
  int preset;
  std::vector<TPoint> top, bottom;
};

// Worked out from the shape formulas in exact real arithmetic (spiral at its
// start value of 1.5 windings). Measures for 450 x 200: F 22, R 428, G 225,
// K 45, J 90, Q 112, X1 157, X2 292, T 10, B 190, C 100, a 90, b 110, v 40,
// D 80, E 120; for 640 x 480: F 32, R 608, G 320, K 64, J 128, Q 160, X1 224,
// X2 416, T 24, B 456, C 240, a 216, b 264, v 96, D 192, E 288.
const TPresetCase k450x200[] = {
    {0, {{22, 10}, {428, 10}}, {{22, 190}, {428, 190}}},
    {1, {{22, 90}, {428, 10}}, {{22, 190}, {428, 110}}},
    {2, {{22, 60}, {428, 10}}, {{22, 190}, {428, 50}}},
    {3, {{22, 10}, {428, 90}}, {{22, 110}, {428, 190}}},
    {4, {{22, 10}, {428, 80}}, {{22, 190}, {428, 120}}},
    {5, {{22, 80}, {428, 10}}, {{22, 120}, {428, 190}}},
    {6, {{22, 90}, {157, 10}, {292, 90}, {428, 10}}, {{22, 190}, {157, 110}, {292, 190}, {428, 110}}},
    {7,
     {{22, 50},  {43, 62},  {64, 74},  {85, 83},  {107, 88}, {128, 89}, {149, 86},
      {171, 79}, {192, 69}, {213, 56}, {235, 44}, {256, 32}, {277, 21}, {299, 14},
      {320, 11}, {341, 12}, {363, 17}, {384, 26}, {405, 37}, {427, 50}},
     {{22, 150},  {43, 162},  {64, 174},  {85, 183},  {107, 188}, {128, 189}, {149, 186},
      {171, 179}, {192, 169}, {213, 156}, {235, 144}, {256, 132}, {277, 121}, {299, 114},
      {320, 111}, {341, 112}, {363, 117}, {384, 126}, {405, 137}, {427, 150}}},
    {8, {{22, 90}, {225, 10}, {428, 90}}, {{22, 190}, {225, 110}, {428, 190}}},
    {9, {{22, 10}, {225, 80}, {428, 10}}, {{22, 190}, {225, 120}, {428, 190}}},
    {10, {{22, 80}, {225, 10}, {428, 80}}, {{22, 120}, {225, 190}, {428, 120}}},
    {11, {{22, 10}, {225, 90}, {428, 10}}, {{22, 110}, {225, 190}, {428, 110}}},
    {12, {{22, 90}, {157, 10}, {292, 10}, {428, 90}}, {{22, 190}, {157, 110}, {292, 110}, {428, 190}}},
    {13, {{22, 60}, {157, 10}, {292, 10}, {428, 60}}, {{22, 140}, {157, 190}, {292, 190}, {428, 140}}},
    {14, {{22, 10}, {157, 90}, {292, 90}, {428, 10}}, {{22, 110}, {157, 190}, {292, 190}, {428, 110}}},
    {15,
     {{22, 190}, {25, 162}, {32, 135},  {46, 106},  {63, 82},   {87, 59},  {112, 41},
      {143, 26}, {173, 17}, {208, 11},  {239, 11},  {274, 16},  {304, 25}, {335, 40},
      {360, 57}, {384, 80}, {402, 103}, {416, 132}, {424, 159}, {428, 190}},
     {{124, 190}, {125, 176}, {129, 163}, {136, 148}, {144, 136}, {156, 125}, {169, 116},
      {184, 108}, {199, 104}, {217, 101}, {232, 101}, {249, 103}, {264, 108}, {280, 115},
      {292, 124}, {304, 135}, {313, 147}, {320, 161}, {324, 175}, {326, 190}}},
    {16, {{22, 90}, {157, 10}, {292, 10}, {428, 90}}, {{22, 190}, {157, 190}, {292, 190}, {428, 190}}},
    {17, {{22, 10}, {157, 10}, {292, 10}, {428, 10}}, {{22, 110}, {157, 190}, {292, 190}, {428, 110}}},
    {18,
     {{22, 100},  {32, 73},   {61, 48},   {109, 27},  {166, 14},  {232, 11},  {294, 16},
      {349, 30},  {395, 51},  {421, 77},  {427, 106}, {413, 133}, {378, 159}, {329, 177},
      {270, 187}, {204, 189}, {143, 182}, {87, 165},  {48, 143},  {26, 115}},
     {{124, 100}, {129, 87},  {143, 74},  {167, 64},  {196, 57},  {228, 56},  {259, 58},
      {287, 65},  {310, 76},  {323, 89},  {326, 103}, {319, 116}, {301, 129}, {277, 138},
      {247, 143}, {215, 144}, {184, 141}, {156, 132}, {137, 121}, {126, 107}}},
    {19,
     {{23, 100},  {36, 74},   {66, 51},   {109, 33},  {161, 23},  {216, 19},  {269, 24},  {317, 35},
      {354, 51},  {378, 71},  {387, 93},  {380, 114}, {360, 133}, {329, 148}, {289, 158}, {246, 162},
      {204, 161}, {166, 154}, {135, 142}, {114, 127}, {105, 111}, {107, 95},  {119, 80},  {141, 68},
      {169, 60},  {199, 56},  {230, 56},  {258, 61},  {281, 68},  {297, 78},  {305, 89},  {305, 100}},
     {{90, 100},  {99, 82},   {119, 67},  {147, 55},  {182, 48},  {219, 46},  {254, 49},  {286, 56},
      {311, 67},  {327, 80},  {333, 95},  {328, 109}, {315, 122}, {294, 132}, {267, 138}, {239, 141},
      {211, 140}, {185, 136}, {165, 128}, {151, 118}, {145, 107}, {146, 96},  {154, 86},  {169, 78},
      {187, 73},  {207, 70},  {228, 70},  {247, 74},  {262, 78},  {273, 85},  {278, 92},  {278, 100}}},
    {20, {{22, 10}, {180, 100}, {270, 100}, {428, 10}}, {{90, 190}, {180, 172}, {270, 172}, {360, 190}}},
    {21, {{22, 10}, {428, 190}}, {{22, 190}, {428, 10}}},
    {22, {{22, 10}, {428, 10}}, {{203, 190}, {247, 190}}},
    {23, {{203, 10}, {247, 10}}, {{22, 190}, {428, 190}}},
    {24, {{90, 190}, {90, 10}}, {{360, 190}, {360, 10}}},
    {25, {{360, 10}, {360, 190}}, {{90, 10}, {90, 190}}},
    {26,
     {{22, 110}, {78, 60}, {134, 60}, {190, 10}, {247, 10}},
     {{203, 190}, {259, 140}, {315, 140}, {371, 90}, {428, 90}}},
};

// The same shapes with every measure taken from 640 x 480, for example the margins 640 / 20 = 32
// and 480 / 20 = 24.
const TPresetCase k640x480[] = {
    {0, {{32, 24}, {608, 24}}, {{32, 456}, {608, 456}}},
    {1, {{32, 216}, {608, 24}}, {{32, 456}, {608, 264}}},
    {2, {{32, 144}, {608, 24}}, {{32, 456}, {608, 120}}},
    {3, {{32, 24}, {608, 216}}, {{32, 264}, {608, 456}}},
    {4, {{32, 24}, {608, 192}}, {{32, 456}, {608, 288}}},
    {5, {{32, 192}, {608, 24}}, {{32, 288}, {608, 456}}},
    {6, {{32, 216}, {224, 24}, {416, 216}, {608, 24}}, {{32, 456}, {224, 264}, {416, 456}, {608, 264}}},
    {7,
     {{32, 120},  {62, 149},  {92, 177},  {122, 199}, {153, 212}, {183, 215}, {213, 208},
      {244, 191}, {274, 166}, {304, 136}, {335, 105}, {365, 75},  {395, 50},  {426, 33},
      {456, 25},  {486, 27},  {517, 40},  {547, 61},  {577, 89},  {608, 120}},
     {{32, 360},  {62, 389},  {92, 417},  {122, 439}, {153, 452}, {183, 455}, {213, 448},
      {244, 431}, {274, 406}, {304, 376}, {335, 345}, {365, 315}, {395, 290}, {426, 273},
      {456, 265}, {486, 267}, {517, 280}, {547, 301}, {577, 329}, {608, 360}}},
    {8, {{32, 216}, {320, 24}, {608, 216}}, {{32, 456}, {320, 264}, {608, 456}}},
    {9, {{32, 24}, {320, 192}, {608, 24}}, {{32, 456}, {320, 288}, {608, 456}}},
    {10, {{32, 192}, {320, 24}, {608, 192}}, {{32, 288}, {320, 456}, {608, 288}}},
    {11, {{32, 24}, {320, 216}, {608, 24}}, {{32, 264}, {320, 456}, {608, 264}}},
    {12, {{32, 216}, {224, 24}, {416, 24}, {608, 216}}, {{32, 456}, {224, 264}, {416, 264}, {608, 456}}},
    {13, {{32, 144}, {224, 24}, {416, 24}, {608, 144}}, {{32, 336}, {224, 456}, {416, 456}, {608, 336}}},
    {14, {{32, 24}, {224, 216}, {416, 216}, {608, 24}}, {{32, 264}, {224, 456}, {416, 456}, {608, 264}}},
    {15,
     {{32, 456},  {36, 389},  {47, 323},  {66, 254},  {90, 197},  {124, 141}, {159, 98},
      {203, 62},  {246, 39},  {295, 26},  {340, 26},  {389, 37},  {432, 59},  {476, 94},
      {512, 135}, {546, 191}, {571, 247}, {592, 316}, {603, 381}, {608, 456}},
     {{176, 456}, {178, 423}, {184, 390}, {193, 355}, {205, 327}, {222, 299}, {240, 277},
      {262, 259}, {283, 248}, {308, 241}, {330, 241}, {354, 247}, {376, 258}, {398, 275},
      {416, 296}, {433, 324}, {445, 352}, {456, 386}, {461, 419}, {464, 456}}},
    {16, {{32, 216}, {224, 24}, {416, 24}, {608, 216}}, {{32, 456}, {224, 456}, {416, 456}, {608, 456}}},
    {17, {{32, 24}, {224, 24}, {416, 24}, {608, 24}}, {{32, 264}, {224, 456}, {416, 456}, {608, 264}}},
    {18,
     {{32, 240},  {47, 174},  {88, 114},  {155, 64},  {236, 34},  {330, 25},  {418, 38},
      {497, 70},  {561, 123}, {598, 185}, {607, 255}, {587, 320}, {537, 381}, {468, 425},
      {384, 450}, {290, 454}, {203, 437}, {124, 397}, {69, 344},  {37, 277}},
     {{176, 240}, {184, 207}, {204, 177}, {238, 152}, {278, 137}, {325, 133}, {369, 139},
      {408, 155}, {440, 182}, {459, 213}, {463, 247}, {453, 280}, {428, 310}, {394, 332},
      {352, 345}, {305, 347}, {262, 338}, {222, 318}, {195, 292}, {179, 258}}},
    {19,
     {{32, 240},  {51, 177},  {93, 122},  {155, 80},  {228, 54},  {307, 46},  {383, 56},  {451, 82},
      {504, 122}, {538, 170}, {550, 223}, {541, 274}, {512, 320}, {468, 356}, {412, 380}, {350, 391},
      {291, 386}, {236, 369}, {192, 341}, {162, 305}, {148, 266}, {151, 228}, {169, 192}, {200, 163},
      {239, 143}, {284, 133}, {327, 134}, {367, 145}, {399, 163}, {422, 187}, {433, 214}, {433, 240}},
     {{128, 240}, {140, 198}, {168, 161}, {210, 133}, {258, 116}, {311, 110}, {362, 117}, {407, 134},
      {442, 161}, {465, 193}, {473, 228}, {467, 262}, {448, 293}, {418, 317}, {381, 333}, {340, 340},
      {300, 337}, {264, 326}, {234, 307}, {214, 283}, {205, 257}, {207, 232}, {219, 208}, {240, 188},
      {266, 175}, {296, 168}, {324, 169}, {351, 176}, {372, 188}, {388, 204}, {395, 222}, {395, 240}}},
    {20, {{32, 24}, {256, 240}, {384, 240}, {608, 24}}, {{128, 456}, {256, 412}, {384, 412}, {512, 456}}},
    {21, {{32, 24}, {608, 456}}, {{32, 456}, {608, 24}}},
    {22, {{32, 24}, {608, 24}}, {{288, 456}, {352, 456}}},
    {23, {{288, 24}, {352, 24}}, {{32, 456}, {608, 456}}},
    {24, {{128, 456}, {128, 24}}, {{512, 456}, {512, 24}}},
    {25, {{512, 24}, {512, 456}}, {{128, 24}, {128, 456}}},
    {26,
     {{32, 264}, {112, 144}, {192, 144}, {272, 24}, {352, 24}},
     {{288, 456}, {368, 336}, {448, 336}, {528, 216}, {608, 216}}},
};

// A reference to an array of exactly kEnvelopePresetCount entries means a table with a missing or
// extra row does not compile.
void ExpectTable(const TPresetCase (&table)[kEnvelopePresetCount], int w, int h) {
  for (const TPresetCase& c : table) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + " at " + std::to_string(w) + " x " +
                 std::to_string(h));
    // 1.5 windings is the spiral value the tables were worked out for.
    const TPresetVertices got = PresetVertices(c.preset, w, h, 1.5);
    EXPECT_EQ(Show(got.top), Show(c.top));
    EXPECT_EQ(Show(got.bottom), Show(c.bottom));
  }
}

}  // namespace

TEST(EnvelopePresets, VerticesAt450x200) { ExpectTable(k450x200, 450, 200); }

TEST(EnvelopePresets, VerticesScaleWithTheWorkArea) { ExpectTable(k640x480, 640, 480); }

TEST(EnvelopePresets, ApplyReplacesBothLinesAndRasterisesThem) {
  TLines lines;
  SetDefaultLines(lines, 450, 200);
  // The extra vertex on the top line must vanish when the preset replaces that line.
  lines[TopLine].AddPoint(1, 1);  // a stale, edited envelope
  lines[DrawnTopLine].AddPoint(5, 6);
  lines[DrawnBottomLine].AddPoint(7, 8);

  ASSERT_TRUE(ApplyEnvelopePreset(lines, 26, 450, 200, 1.5));
  EXPECT_EQ(Show(lines[TopLine].Points()), Show(k450x200[26].top));
  EXPECT_EQ(Show(lines[BottomLine].Points()), Show(k450x200[26].bottom));
  // Apply must leave samples that match a fresh rasterisation of the preset vertices, not stale
  // ones.
  EXPECT_EQ(lines[TopLine].Samples(), Rasterized(k450x200[26].top));
  EXPECT_EQ(lines[BottomLine].Samples(), Rasterized(k450x200[26].bottom));
  // The scratch lines are not the preset's business.
  EXPECT_EQ(Show(lines[DrawnTopLine].Points()), "(5,6)");
  EXPECT_EQ(Show(lines[DrawnBottomLine].Points()), "(7,8)");

  // Preset 0 is the start envelope again, samples and all.
  ASSERT_TRUE(ApplyEnvelopePreset(lines, 0, 450, 200, 1.5));
  TLines start;
  SetDefaultLines(start, 450, 200);
  EXPECT_EQ(lines[TopLine].Points(), start[TopLine].Points());
  EXPECT_EQ(lines[BottomLine].Points(), start[BottomLine].Points());
  EXPECT_EQ(lines[TopLine].SampleCount(), 407);
  EXPECT_EQ(lines[BottomLine].Samples(), start[BottomLine].Samples());
}

TEST(EnvelopePresets, SpiralWindingsSetTheVertexCount) {
  struct Case {
    double windings;
    size_t vertices;
    TPoint firstTop, lastTop, firstBottom, lastBottom;
  };
  // The counts fit N = trunc(19 x windings) + 3 with N + 1 vertices: 0.6 gives 11 + 3 = 14, and 10
  // gives 190 + 3 = 193.
  const Case cases[] = {
      {0.6, 15, {23, 100}, {326, 132}, {191, 100}, {241, 105}},  // N = 14
      {1.5, 32, {23, 100}, {305, 100}, {90, 100}, {278, 100}},   // N = 31
      {10, 194, {23, 100}, {158, 100}, {33, 100}, {161, 100}},   // N = 193
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("windings " + std::to_string(c.windings));
    const TPresetVertices v = PresetVertices(kSpiralPreset, 450, 200, c.windings);
    ASSERT_EQ(v.top.size(), c.vertices);
    ASSERT_EQ(v.bottom.size(), c.vertices);
    EXPECT_EQ(v.top.front(), c.firstTop);
    EXPECT_EQ(v.top.back(), c.lastTop);
    EXPECT_EQ(v.bottom.front(), c.firstBottom);
    EXPECT_EQ(v.bottom.back(), c.lastBottom);
  }
}

TEST(EnvelopePresets, SpiralWindingsOutsideTheRangeAreClamped) {
  const auto spiral = [](double s) {
    const TPresetVertices v = PresetVertices(kSpiralPreset, 450, 200, s);
    return Show(v.top) + "/" + Show(v.bottom);
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Windings are clamped to the range 0.6..10; 0.5 must not slip through, and NaN gives the 1.5
  // result.
  EXPECT_EQ(spiral(0.3), spiral(0.6));
  EXPECT_EQ(spiral(0.5), spiral(0.6));  // q would be 0
  EXPECT_EQ(spiral(-2), spiral(0.6));
  EXPECT_EQ(spiral(-inf), spiral(0.6));
  EXPECT_EQ(spiral(11), spiral(10));
  EXPECT_EQ(spiral(inf), spiral(10));
  EXPECT_EQ(spiral(std::nan("")), spiral(1.5));
}

TEST(EnvelopePresets, SpiralWindingsJustBelowAWholeNumberCountAsIt) {
  // Stepping the spin edit from 0.6 by 0.1 reaches 1.0 only up to an ulp;
  // 19 x windings must still truncate to 19, giving N = 22.
  double stepped = 0.6;
  // Adding 0.1 four times to 0.6 lands one ulp below 1.0, which without care would truncate 19 x
  // windings to 18.
  for (int i = 0; i < 4; ++i) stepped += 0.1;
  ASSERT_LT(stepped, 1.0);
  EXPECT_EQ(PresetVertices(kSpiralPreset, 450, 200, stepped).top.size(), 23u);
  EXPECT_EQ(PresetVertices(kSpiralPreset, 450, 200, 1.0).top.size(), 23u);
}

TEST(EnvelopePresets, OutOfRangeInputChangesNothing) {
  TLines lines;
  SetDefaultLines(lines, 450, 200);
  // Starting from preset 7 rather than the defaults shows that a refused call leaves the current
  // lines, not a reset.
  ASSERT_TRUE(ApplyEnvelopePreset(lines, 7, 450, 200, 1.5));
  const TLines before = lines;
  struct Case {
    int preset, w, h;
  };
  // Rejected input covers preset numbers outside 0..26, sides below 10 (9, 0 and negative) and
  // sides of 10000.
  const Case cases[] = {{-1, 450, 200}, {27, 450, 200},  {1000, 450, 200}, {0, 9, 200},    {0, 450, 9},
                        {19, 0, 0},     {19, -450, 200}, {0, 10000, 200},  {0, 450, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.preset) + " at " + std::to_string(c.w) + " x " + std::to_string(c.h));
    const TPresetVertices v = PresetVertices(c.preset, c.w, c.h, 1.5);
    EXPECT_TRUE(v.top.empty());
    EXPECT_TRUE(v.bottom.empty());
    EXPECT_FALSE(ApplyEnvelopePreset(lines, c.preset, c.w, c.h, 1.5));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(lines[size_t(i)].Points(), before[size_t(i)].Points());
      EXPECT_EQ(lines[size_t(i)].Samples(), before[size_t(i)].Samples());
    }
  }
}

TEST(EnvelopePresets, SmallestWorkAreaStaysInside) {
  // At 10 x 10 the margins collapse to 0 (the right and bottom ones onto the
  // far edge at 10); every vertex must stay within the area's bounds and every
  // preset must rasterise.
  for (int preset = 0; preset < kEnvelopePresetCount; ++preset) {
    SCOPED_TRACE(preset);
    TLines lines;
    // Windings of 10 give the spiral its largest vertex count at the smallest accepted size.
    ASSERT_TRUE(ApplyEnvelopePreset(lines, preset, 10, 10, 10));
    for (int i : {TopLine, BottomLine}) {
      EXPECT_GE(lines[size_t(i)].Count(), 2);
      EXPECT_GT(lines[size_t(i)].SampleCount(), 0);
      for (TPoint p : lines[size_t(i)].Points()) {
        EXPECT_TRUE(p.X >= 0 && p.X <= 10 && p.Y >= 0 && p.Y <= 10) << p.X << "," << p.Y;
      }
    }
  }
}

TEST(EnvelopePresets, EveryPresetHasAName) {
  for (int i = 0; i < kEnvelopePresetCount; ++i) EXPECT_STRNE(EnvelopePresetName(i), "") << i;
  EXPECT_STREQ(EnvelopePresetName(kStaircasePreset), "staircase");
  // An index outside the preset range gives an empty name rather than failing.
  EXPECT_STREQ(EnvelopePresetName(-1), "");
  EXPECT_STREQ(EnvelopePresetName(kEnvelopePresetCount), "");
}
