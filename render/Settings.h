// Every setting of a design with its range and start value, in one place: the
// window's controls, the design file and the tests all read these constants.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

// A colour value with red in the lowest byte, then green, then blue.
using TColor = uint32_t;
constexpr TColor MakeColor(int r, int g, int b) {
  return TColor(r & 0xff) | TColor(g & 0xff) << 8 | TColor(b & 0xff) << 16;
}
struct TRgb {
  uint8_t red, green, blue;
};
constexpr TRgb SplitColor(TColor c) {
  return {uint8_t(c & 0xff), uint8_t((c >> 8) & 0xff), uint8_t((c >> 16) & 0xff)};
}

inline constexpr TColor kBlue = MakeColor(0, 0, 255);
inline constexpr TColor kWhite = MakeColor(255, 255, 255);
inline constexpr TColor kBlack = MakeColor(0, 0, 0);

struct TIntRange {
  int min, max, start;
  constexpr bool contains(int v) const { return v >= min && v <= max; }
};
struct TRealRange {
  double min, max, start, step;
  constexpr bool contains(double v) const { return v >= min && v <= max; }
};

namespace ranges {
inline constexpr TIntRange Align{0, 2, 0};               // AusrichtBox
inline constexpr TRealRange Spiral{0.6, 10, 1.5, 0.1};   // SpiralEd
inline constexpr TIntRange ContourMode{0, 2, 0};         // NoDeform, SinDeform, RandDeform
inline constexpr TIntRange Strength{1, 100, 20};         // StarkEd
inline constexpr TIntRange Count{1, 100, 5};             // AnzahlEd
inline constexpr TIntRange BevelAngle{-180, 180, -45};   // KWinkEd
inline constexpr TIntRange BevelWidth{1, 100, 100};      // KBreiteEd
inline constexpr TIntRange Candlepower{1, 500, 100};     // KLichtEd
inline constexpr TIntRange Profile{0, 3, 2};             // Profil1Box, Profil2Box
inline constexpr TIntRange Density{1, 100, 15};          // SDeckEd
inline constexpr TIntRange Softness{0, 30, 0};           // SWeichEd
inline constexpr TIntRange ShadowDirection{0, 2, 0};     // SRichtBox: "0°", "-45°", "45°"
inline constexpr TIntRange ShadowOffset{-100, 100, 10};  // SRightEd, SBottomEd
inline constexpr TIntRange FrameWidth{0, 100, 20};       // RBreitEd
inline constexpr TIntRange FrameHeight{0, 100, 75};      // RHochEd
inline constexpr TIntRange FrameStyle{0, 4, 0};          // 0 = no frame
inline constexpr TIntRange FontHeight{-500, -1, -16};    // the memo font: character height, negative
inline constexpr TIntRange PictureSide{10, 9999, 0};     // width and height of the picture
inline constexpr int kStartWidth = 450;
inline constexpr int kStartHeight = 200;
}  // namespace ranges

enum class TSurfaceKind { Colour = 0, Texture = 1, OwnTexture = 2 };

struct TSurfaceSettings {
  TSurfaceKind kind = TSurfaceKind::Colour;
  TColor colour = kWhite;
  // Where the texture picture came from, for the design file: a gallery
  // entry (>= 0) or a picture file. The pass itself reads the loaded picture.
  int galleryIndex = -1;
  QString file;
  bool textured() const { return kind != TSurfaceKind::Colour; }
};

struct TTextSettings {
  QStringList lines{QStringLiteral("Quobrell"), QStringLiteral("ZaZ")};
  QString fontName = QStringLiteral("Arial Black");
  int fontHeight = ranges::FontHeight.start;  // negative: character height in pixels
  bool bold = false;
  bool italic = false;
  int align = ranges::Align.start;  // 0 left, 1 centred, 2 right
};

struct TContourSettings {
  int mode = ranges::ContourMode.start;  // 0 none, 1 sine, 2 random
  int strength = ranges::Strength.start;
  int count = ranges::Count.start;
};

struct TBevelSettings {
  bool on = false;  // KanteCheck
  int angle = ranges::BevelAngle.start;
  int width = ranges::BevelWidth.start;
  int candlepower = ranges::Candlepower.start;
  int profile1 = ranges::Profile.start;
  int profile2 = ranges::Profile.start;
  bool background1 = false;  // BkGnd1
  bool background2 = false;  // BkGnd2
  bool inverse = false;
  bool fixedWidth = false;
  bool threeRays = true;  // KQualCheck
};

struct TShadowSettings {
  bool on = false;  // SchattenCheck
  TColor colour = kBlack;
  int density = ranges::Density.start;
  int softness = ranges::Softness.start;
  int direction = ranges::ShadowDirection.start;
  int right = ranges::ShadowOffset.start;
  int bottom = ranges::ShadowOffset.start;
};

struct TFrameSettings {
  int style = ranges::FrameStyle.start;  // FrameStyle; 0 = no frame
  bool overText = false;                 // RTextcheck "Also lay over text"
  int width = ranges::FrameWidth.start;
  int height = ranges::FrameHeight.start;
  TColor colour = kBlack;
};

// One snapshot of every setting a render pass reads.
struct TSettings {
  int width = ranges::kStartWidth;  // the picture (= work area) size
  int height = ranges::kStartHeight;
  TTextSettings text;
  TSurfaceSettings letters{TSurfaceKind::Colour, kBlue, -1, {}};
  TSurfaceSettings background{TSurfaceKind::Colour, kWhite, -1, {}};
  double spiral = ranges::Spiral.start;
  TContourSettings contour;
  TBevelSettings bevel;
  TShadowSettings shadow;
  TFrameSettings frame;
};
