// The 3D border: lights the letters' edge band from one direction.
#pragma once

#include "image/Dib.h"

struct TBevelParams {
  double angle = 0;             // degrees
  long double lightFactor = 1;  // 1 / (candlepower / 100), or the 3-ray factors
  double widthFactor = 0.5;     // width (%) / 200
  bool inverse = false;
  bool fixedWidth = false;
  uint8_t red = 255, green = 255, blue = 255;  // background colour
  int profile1 = 2, profile2 = 2;
  bool backgroundTextured = false;
  bool part1ShowsBackground = false, part2ShowsBackground = false;
};

// One lighting pass over textDib, reading the letters' shape from maskDib and,
// for parts that show the background, bkTexture or the background colour.
void BevelPass(const TDib& textDib, const TDib& maskDib, const TDib& bkTexture, const TBevelParams& params);
