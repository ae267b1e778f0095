#include "effects/Presets.h"

#include "model/Names.h"

namespace {

constexpr TProfile Flat = TProfile::Flat, Linear = TProfile::Linear, Convex = TProfile::Convex,
                   Concave = TProfile::Concave;
constexpr TShadowDirection Dir0 = TShadowDirection::Straight, Dir45 = TShadowDirection::Right;

// One 3D border preset, in the order the controls are set.
struct TBevelRow {
  bool on, threeRays;
  int angle, width, candlepower;
  bool fixedWidth, inverse;
  TProfile profile1;
  bool background1;
  TProfile profile2;
  bool background2;
};

// Row 0 is the base; every other row is the base with the preset's own values
// laid over it, so one row sets every control.
constexpr TBevelRow kBevelRows[kBevelPresetCount] = {
    {false, true, -45, 100, 100, false, false, Convex, false, Convex, false},
    {true, false, -45, 50, 100, true, false, Convex, false, Convex, false},
    {true, false, -45, 100, 300, false, false, Convex, false, Convex, false},
    {true, true, -45, 100, 100, false, false, Convex, false, Convex, false},
    {true, true, -45, 100, 100, false, false, Concave, false, Concave, false},
    {true, true, -45, 100, 100, false, false, Linear, false, Linear, false},
    {true, true, -45, 100, 100, false, false, Flat, false, Linear, false},
    {true, true, -45, 100, 100, false, false, Convex, true, Convex, true},
    {true, true, -45, 100, 100, false, false, Concave, true, Concave, true},
    {true, true, -45, 100, 100, false, false, Linear, true, Linear, true},
    {true, true, -45, 100, 100, false, false, Concave, true, Convex, true},
};

// One shadow preset, in the order the controls are set.
struct TShadowRow {
  bool on;
  TColor colour;
  int density, softness;
  TShadowDirection direction;
  int right, bottom;
};

// Row 0 is the base, the other rows hold the base under their own values.
constexpr TShadowRow kShadowRows[kShadowPresetCount] = {
    {false, kBlack, 15, 0, Dir0, 10, 10}, {true, kBlack, 15, 0, Dir0, 10, 10},
    {true, kBlack, 15, 5, Dir0, 10, 10},  {true, kBlack, 100, 2, Dir0, 10, -10},
    {true, kBlack, 100, 15, Dir0, 0, 0},  {true, kBlack, 100, 2, Dir0, 10, 10},
    {true, kWhite, 100, 15, Dir0, 0, 0},  {true, kBlack, 15, 0, Dir45, 10, 10},
};

void Set(TBevelSettings& s, const TBevelRow& r) {
  s.on = r.on;
  s.threeRays = r.threeRays;
  s.angle = r.angle;
  s.width = r.width;
  s.candlepower = r.candlepower;
  s.fixedWidth = r.fixedWidth;
  s.inverse = r.inverse;
  s.profile1 = r.profile1;
  s.background1 = r.background1;
  s.profile2 = r.profile2;
  s.background2 = r.background2;
}

void Set(TShadowSettings& s, const TShadowRow& r) {
  s.on = r.on;
  s.colour = r.colour;
  s.density = r.density;
  s.softness = r.softness;
  s.direction = r.direction;
  s.right = r.right;
  s.bottom = r.bottom;
}

}  // namespace

bool ApplyFrameStyle(TFrameSettings& frame, int style) { return EnumFromIndex(style, frame.style); }

bool ApplyBevelPreset(TBevelSettings& bevel, int preset) {
  if (preset < 0 || preset >= kBevelPresetCount) return false;
  Set(bevel, kBevelRows[preset]);
  return true;
}

bool ApplyShadowPreset(TShadowSettings& shadow, int preset) {
  if (preset < 0 || preset >= kShadowPresetCount) return false;
  Set(shadow, kShadowRows[preset]);
  return true;
}
