// Paints the background surface over the whole result picture.
#pragma once

#include "model/Dib.h"
#include "model/Settings.h"

// Overwrites every pixel of the 24-bit result with the background surface: the
// colour, or the texture tiled at its own size from the top-left corner
// (result pixel (x, y) shows texture pixel (x mod tw, y mod th), y from the
// top). Gives the same bytes as drawing the tiles with DrawDib into a 24-bit
// bitmap that starts black and reading it back; row padding is left alone.
// A texture without pixels paints nothing, so the result is black, as with a
// surface kind that is neither colour nor texture. A result that is empty or
// not 24 bits is left untouched.
void FillDi0Bkgnd(const TDib& result, const TSurfaceSettings& background, const TDib& bkTexture);
