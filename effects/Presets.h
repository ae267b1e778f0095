// The one-click presets of the 3D border, shadow and edge frame galleries, as
// plain operations on the settings snapshot; the gallery widgets and the
// design file both apply them through these functions.
#pragma once

#include "model/Settings.h"

inline constexpr int kFrameStyleCount = 5;  // the gallery's pictures, TFrameStyle in order
inline constexpr int kBevelPresetCount = 11;
inline constexpr int kShadowPresetCount = 8;

// Sets the frame style (0 = no frame, 1 .. 4 the drawn styles) and nothing
// else: width, height, colour and "over text" keep their values. An index
// outside 0 .. 4 changes nothing and gives false.
bool ApplyFrameStyle(TFrameSettings& frame, int style);
// Style 1 is the only one drawn in the chosen colour, style 4 the only one
// with a height: the gallery enables "Select &colour" and "Height:" by these.
constexpr bool FrameStyleUsesColour(TFrameStyle style) { return style == TFrameStyle::Coloured; }
constexpr bool FrameStyleUsesHeight(TFrameStyle style) { return style == TFrameStyle::Flat; }

// Sets every 3D border setting to preset i: the base values overlaid with the
// preset's own. Preset 0 is the base itself, with the border switched off. An
// index outside 0 .. 10 changes nothing and gives false.
bool ApplyBevelPreset(TBevelSettings& bevel, int preset);

// Sets every shadow setting to preset i, the same way; preset 0 switches the
// shadow off. An index outside 0 .. 7 changes nothing and gives false.
bool ApplyShadowPreset(TShadowSettings& shadow, int preset);
