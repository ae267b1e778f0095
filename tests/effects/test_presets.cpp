/*
 * Checks the effect presets by applying each index to settings unlike the presets and comparing
 * every field with a row of the expected tables. Bevel and shadow presets must return true for
 * each index below their counts and set every field, with preset 0 equal to default-constructed
 * settings. ApplyFrameStyle must change only the style. Indices out of range must return false and
 * leave the settings as they were.
 */
#include <gtest/gtest.h>

#include "effects/Presets.h"

namespace {

// Short aliases keep the table rows aligned and readable.
constexpr TProfile Flat = TProfile::Flat, Linear = TProfile::Linear, Convex = TProfile::Convex,
                   Concave = TProfile::Concave;
constexpr TShadowDirection Dir0 = TShadowDirection::Straight, DirMinus45 = TShadowDirection::Left,
                           Dir45 = TShadowDirection::Right;
constexpr bool off = false, on = true;

// The gallery tables column for column: KanteCheck, KQualCheck, KWinkEd,
// KBreiteEd, KLichtEd, KFixedWCheck, Invers1Check, Profil1Box, BkGnd1,
// Profil2Box, BkGnd2.
struct TBevelExpected {
  bool on, threeRays;
  int angle, width, candlepower;
  bool fixedWidth, inverse;
  TProfile profile1;
  bool background1;
  TProfile profile2;
  bool background2;
};
// Row i is what ApplyBevelPreset(s, i) must leave in s, and only row 0 is off. The array is sized
// by kBevelPresetCount, so more presets than rows would zero-fill the missing rows, and fewer
// would fail to compile.
const TBevelExpected kBevel[kBevelPresetCount] = {
    {off, on, -45, 100, 100, off, off, Convex, off, Convex, off},
    {on, off, -45, 50, 100, on, off, Convex, off, Convex, off},
    {on, off, -45, 100, 300, off, off, Convex, off, Convex, off},
    {on, on, -45, 100, 100, off, off, Convex, off, Convex, off},
    {on, on, -45, 100, 100, off, off, Concave, off, Concave, off},
    {on, on, -45, 100, 100, off, off, Linear, off, Linear, off},
    {on, on, -45, 100, 100, off, off, Flat, off, Linear, off},
    {on, on, -45, 100, 100, off, off, Convex, on, Convex, on},
    {on, on, -45, 100, 100, off, off, Concave, on, Concave, on},
    {on, on, -45, 100, 100, off, off, Linear, on, Linear, on},
    {on, on, -45, 100, 100, off, off, Concave, on, Convex, on},
};

// SchattenCheck, SColorShape colour, SDeckEd, SWeichEd, SRichtBox, SRightEd,
// SBottomEd.
struct TShadowExpected {
  bool on;
  TColor colour;
  int density, softness;
  TShadowDirection direction;
  int right, bottom;
};
// Row i is what ApplyShadowPreset(s, i) must leave in s.
const TShadowExpected kShadow[kShadowPresetCount] = {
    {off, kBlack, 15, 0, Dir0, 10, 10}, {on, kBlack, 15, 0, Dir0, 10, 10},
    {on, kBlack, 15, 5, Dir0, 10, 10},  {on, kBlack, 100, 2, Dir0, 10, -10},
    {on, kBlack, 100, 15, Dir0, 0, 0},  {on, kBlack, 100, 2, Dir0, 10, 10},
    {on, kWhite, 100, 15, Dir0, 0, 0},  {on, kBlack, 15, 0, Dir45, 10, 10},
};

// Settings far from every preset, so a value a preset forgets to set shows.
TBevelSettings OddBevel() {
  TBevelSettings s;
  s.on = true;
  s.threeRays = false;
  s.angle = 170;
  s.width = 7;
  s.candlepower = 499;
  s.fixedWidth = true;
  s.inverse = true;
  s.profile1 = Flat;
  s.background1 = true;
  s.profile2 = Flat;
  s.background2 = true;
  return s;
}

// Its colour, density, softness, Left direction, right -99 and bottom 55 appear in no row of
// kShadow, so any of these fields that a preset leaves alone fails the comparison.
TShadowSettings OddShadow() {
  TShadowSettings s;
  s.on = true;
  s.colour = MakeColor(1, 2, 3);
  s.density = 77;
  s.softness = 29;
  s.direction = DirMinus45;
  s.right = -99;
  s.bottom = 55;
  return s;
}

}  // namespace

TEST(EffectPresets, BevelPresetsSetEveryControl) {
  for (int i = 0; i < kBevelPresetCount; ++i) {
    SCOPED_TRACE("3D border preset " + std::to_string(i));
    const TBevelExpected& e = kBevel[i];
    TBevelSettings s = OddBevel();
    // ASSERT ends the whole test at the first index that returns false, so later presets go
    // unchecked after it.
    ASSERT_TRUE(ApplyBevelPreset(s, i));
    EXPECT_EQ(s.on, e.on);
    EXPECT_EQ(s.threeRays, e.threeRays);
    EXPECT_EQ(s.angle, e.angle);
    EXPECT_EQ(s.width, e.width);
    EXPECT_EQ(s.candlepower, e.candlepower);
    EXPECT_EQ(s.fixedWidth, e.fixedWidth);
    EXPECT_EQ(s.inverse, e.inverse);
    EXPECT_EQ(s.profile1, e.profile1);
    EXPECT_EQ(s.background1, e.background1);
    EXPECT_EQ(s.profile2, e.profile2);
    EXPECT_EQ(s.background2, e.background2);
  }
}

TEST(EffectPresets, BevelPresetZeroSwitchesOffAndRestoresTheStartValues) {
  TBevelSettings s = OddBevel();
  ASSERT_TRUE(ApplyBevelPreset(s, 0));
  EXPECT_FALSE(s.on);
  // The base values are the start values of a new design.
  EXPECT_TRUE(s == TBevelSettings{});
}

TEST(EffectPresets, ShadowPresetsSetEveryControl) {
  for (int i = 0; i < kShadowPresetCount; ++i) {
    SCOPED_TRACE("shadow preset " + std::to_string(i));
    const TShadowExpected& e = kShadow[i];
    TShadowSettings s = OddShadow();
    ASSERT_TRUE(ApplyShadowPreset(s, i));
    EXPECT_EQ(s.on, e.on);
    EXPECT_EQ(s.colour, e.colour);
    EXPECT_EQ(s.density, e.density);
    EXPECT_EQ(s.softness, e.softness);
    EXPECT_EQ(s.direction, e.direction);
    EXPECT_EQ(s.right, e.right);
    EXPECT_EQ(s.bottom, e.bottom);
  }
  // Preset 0 is the start state of a new design.
  TShadowSettings s = OddShadow();
  ASSERT_TRUE(ApplyShadowPreset(s, 0));
  EXPECT_TRUE(s == TShadowSettings{});
}

// Every other field starts set away from its default, so a change to overText, width, height or
// colour shows. Only style 1 uses the colour and only style 4 the height, as in ReferenceFrame's
// rules.
TEST(EffectPresets, FrameStyleSetsTheStyleOnly) {
  for (int style = 0; style < kFrameStyleCount; ++style) {
    SCOPED_TRACE(style);
    TFrameSettings f;
    f.style = TFrameStyle::Rim;
    f.overText = true;
    f.width = 41;
    f.height = 12;
    f.colour = MakeColor(9, 8, 7);
    ASSERT_TRUE(ApplyFrameStyle(f, style));
    EXPECT_EQ(int(f.style), style);
    EXPECT_TRUE(f.overText);
    EXPECT_EQ(f.width, 41);
    EXPECT_EQ(f.height, 12);
    EXPECT_EQ(f.colour, MakeColor(9, 8, 7));
    EXPECT_EQ(FrameStyleUsesColour(f.style), style == 1);
    EXPECT_EQ(FrameStyleUsesHeight(f.style), style == 4);
  }
}

// Negative values, exactly the count and very large values are all rejected, and the settings
// still compare equal to a fresh OddBevel or OddShadow, or keep the Raised style, afterwards.
TEST(EffectPresets, OutOfRangeIndicesChangeNothing) {
  for (int i : {-1, kBevelPresetCount, 1 << 30}) {
    TBevelSettings s = OddBevel();
    EXPECT_FALSE(ApplyBevelPreset(s, i)) << i;
    EXPECT_TRUE(s == OddBevel()) << i;
  }
  for (int i : {-1, kShadowPresetCount, -(1 << 30)}) {
    TShadowSettings s = OddShadow();
    EXPECT_FALSE(ApplyShadowPreset(s, i)) << i;
    EXPECT_TRUE(s == OddShadow()) << i;
  }
  for (int i : {-1, kFrameStyleCount}) {
    TFrameSettings f;
    f.style = TFrameStyle::Raised;
    EXPECT_FALSE(ApplyFrameStyle(f, i)) << i;
    EXPECT_EQ(f.style, TFrameStyle::Raised) << i;
  }
}
