// The 3D border: lights the letters' edge band from one direction.
//
// The picture is swept by parallel scan lines running in the light direction.
// On each line the letter pixels form chords through the strokes; the first
// pixels of a chord (where the line enters a stroke) are brightened, the last
// ones darkened, with a light profile across each band.
#pragma once

#include <cstdint>
#include <vector>

#include "image/InkPlane.h"
#include "model/Dib.h"

// Indices of the profile lists.
enum TBevelProfile : int { kBevelFlat = 0, kBevelLinear = 1, kBevelConvex = 2, kBevelConcave = 3 };

struct TBevelParams {
  double angle = 0;             // degrees; direction of the scan lines
  long double lightFactor = 1;  // 1 / (candlepower / 100), or the 3-ray factors; divides every light amount
  double widthFactor = 0.5;     // width (%) / 200
  bool inverse = false;         // exchange the lit and the shaded side
  bool fixedWidth = false;      // band width independent of the stroke width
  uint8_t red = 255, green = 255, blue = 255;  // background colour
  int profile1 = kBevelConvex;                 // outer half of each band
  int profile2 = kBevelConvex;                 // inner half of each band
  bool backgroundTextured = false;             // the background shows a texture, not the colour
  bool part1ShowsBackground = false, part2ShowsBackground = false;
};

// One lighting pass over textDib (24-bit, changed in place, letter pixels
// only), reading the letters' shape from maskDib (a pixel is a letter when its
// blue byte is not 255) and, for parts that show the background, bkTexture or
// the background colour. Passes run one after another compound.
//
// Does nothing when textDib is not a 24-bit picture or maskDib is not a 24-bit
// picture of the same size. A texture of another depth is read through its
// colour table; an empty or unreadable texture shows the background colour.
void BevelPass(const TDib& textDib, const TDib& maskDib, const TDib& bkTexture, const TBevelParams& params);

// The passes one after another, as BevelPass would run them in turn; the
// letters' shape is read from maskDib once for all of them.
void BevelPasses(const TDib& textDib, const TDib& maskDib, const TDib& bkTexture,
                 const std::vector<TBevelParams>& passes);
// The same with the letters' shape read from the ink of a plane of textDib's size.
void BevelPasses(const TDib& textDib, const TInkPlane& shape, const TDib& bkTexture,
                 const std::vector<TBevelParams>& passes);

// Band width for a chord of len pixels.
int BevelBandWidth(int len, double widthFactor, bool fixedWidth);

// Whether depth v (0 .. bandWidth - 1, counted from the stroke's edge) lies in
// the first (outer) part of the band.
inline bool BevelFirstPart(int v, int bandWidth) { return v <= bandWidth / 2; }

// Light amount at depth v of a band bandWidth wide (bandWidth >= 1), for the
// profile of the part v lies in, capped at 255. An unknown profile index
// lights nothing.
long double BevelLight(int profile, bool firstPart, int v, int bandWidth, long double lightFactor);
