// The preset envelope shapes: 27 pairs of contour lines computed from the
// work-area size, shared by the envelope gallery and the design file.
#pragma once

#include <vector>

#include "deform/Lines.h"

inline constexpr int kEnvelopePresetCount = 27;
inline constexpr int kSpiralPreset = 19;
inline constexpr int kStaircasePreset = 26;

// A short description of preset i (for tooltips); an empty string outside
// 0 .. kEnvelopePresetCount - 1.
const char* EnvelopePresetName(int preset);

struct TPresetVertices {
  std::vector<TPoint> top;
  std::vector<TPoint> bottom;
};

// The vertices of preset i for a w x h work area, top and bottom line in the
// order they are added. spiral is the number of windings of the spiral preset
// (SpiralEd); it is clamped to 0.6 .. 10, and a NaN counts as the start value
// 1.5. A preset index outside 0 .. 26 or a side outside the picture range
// (10 .. 9999) gives two empty lists.
TPresetVertices PresetVertices(int preset, int w, int h, double spiral);

// Replaces TopLine and BottomLine by preset i (sized to the w x h work area)
// and rasterises the two lines; the scratch lines are left alone. Returns false
// and changes nothing when PresetVertices gives no vertices.
bool ApplyEnvelopePreset(TLines& lines, int preset, int w, int h, double spiral);
