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
inline constexpr TRealRange Spiral{0.6, 10, 1.5, 0.1};   // SpiralEd
inline constexpr TIntRange Strength{1, 100, 20};         // StarkEd
inline constexpr TIntRange Count{1, 100, 5};             // AnzahlEd
inline constexpr TIntRange BevelAngle{-180, 180, -45};   // KWinkEd
inline constexpr TIntRange BevelWidth{1, 100, 100};      // KBreiteEd
inline constexpr TIntRange Candlepower{1, 500, 100};     // KLichtEd
inline constexpr TIntRange Density{1, 100, 15};          // SDeckEd
inline constexpr TIntRange Softness{0, 30, 0};           // SWeichEd
inline constexpr TIntRange ShadowOffset{-100, 100, 10};  // SRightEd, SBottomEd
inline constexpr TIntRange FrameWidth{0, 100, 20};       // RBreitEd
inline constexpr TIntRange FrameHeight{0, 100, 75};      // RHochEd
inline constexpr TIntRange FontHeight{-500, -1, -16};    // the memo font: character height, negative
inline constexpr TIntRange PictureSide{10, 9999, 0};     // width and height of the picture
inline constexpr int kStartWidth = 450;
inline constexpr int kStartHeight = 200;
// All lines of the text together, line breaks counted: the layout's time
// grows with the text, and no lettering needs more.
inline constexpr int kMaxTextCharacters = 100000;
}  // namespace ranges

// The enumerated settings, in the order their lists show them; model/Names.h
// holds each one's names for the design file and the window.
enum class TAlign { Left = 0, Centred = 1, Right = 2 };  // AusrichtBox
enum class TSurfaceKind {
  Colour = 0,
  Texture = 1,
  OwnTexture = 2
};                                                           // ColorCheck, Texture0Check, TextureCheck
enum class TContourMode { None = 0, Sine = 1, Random = 2 };  // NoDeform, SinDeform, RandDeform
enum class TProfile { Flat = 0, Linear = 1, Convex = 2, Concave = 3 };  // Profil1Box, Profil2Box
enum class TShadowDirection { Straight = 0, Left = 1, Right = 2 };      // SRichtBox: "0°", "-45°", "45°"
enum class TFrameStyle { None = 0, Coloured = 1, Raised = 2, Rim = 3, Flat = 4 };  // the edge gallery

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
  TAlign align = TAlign::Left;
};

struct TContourSettings {
  TContourMode mode = TContourMode::None;
  int strength = ranges::Strength.start;
  int count = ranges::Count.start;
};

struct TBevelSettings {
  bool on = false;  // KanteCheck
  int angle = ranges::BevelAngle.start;
  int width = ranges::BevelWidth.start;
  int candlepower = ranges::Candlepower.start;
  TProfile profile1 = TProfile::Convex;
  TProfile profile2 = TProfile::Convex;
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
  TShadowDirection direction = TShadowDirection::Straight;
  int right = ranges::ShadowOffset.start;
  int bottom = ranges::ShadowOffset.start;
};

struct TFrameSettings {
  TFrameStyle style = TFrameStyle::None;  // FrameStyle
  bool overText = false;                  // RTextcheck "Also lay over text"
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

// Field by field, so the window can tell whether anything changed and undo
// can compare designs. A field added above must be added here as well; the
// design file's field test changes each field and checks these notice it.
inline bool operator==(const TSurfaceSettings& a, const TSurfaceSettings& b) {
  return a.kind == b.kind && a.colour == b.colour && a.galleryIndex == b.galleryIndex && a.file == b.file;
}
inline bool operator==(const TTextSettings& a, const TTextSettings& b) {
  return a.lines == b.lines && a.fontName == b.fontName && a.fontHeight == b.fontHeight && a.bold == b.bold &&
         a.italic == b.italic && a.align == b.align;
}
inline bool operator==(const TContourSettings& a, const TContourSettings& b) {
  return a.mode == b.mode && a.strength == b.strength && a.count == b.count;
}
inline bool operator==(const TBevelSettings& a, const TBevelSettings& b) {
  return a.on == b.on && a.angle == b.angle && a.width == b.width && a.candlepower == b.candlepower &&
         a.profile1 == b.profile1 && a.profile2 == b.profile2 && a.background1 == b.background1 &&
         a.background2 == b.background2 && a.inverse == b.inverse && a.fixedWidth == b.fixedWidth &&
         a.threeRays == b.threeRays;
}
inline bool operator==(const TShadowSettings& a, const TShadowSettings& b) {
  return a.on == b.on && a.colour == b.colour && a.density == b.density && a.softness == b.softness &&
         a.direction == b.direction && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const TFrameSettings& a, const TFrameSettings& b) {
  return a.style == b.style && a.overText == b.overText && a.width == b.width && a.height == b.height &&
         a.colour == b.colour;
}
inline bool operator==(const TSettings& a, const TSettings& b) {
  return a.width == b.width && a.height == b.height && a.text == b.text && a.letters == b.letters &&
         a.background == b.background && a.spiral == b.spiral && a.contour == b.contour &&
         a.bevel == b.bevel && a.shadow == b.shadow && a.frame == b.frame;
}
inline bool operator!=(const TSettings& a, const TSettings& b) { return !(a == b); }
