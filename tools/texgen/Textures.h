// The recipes of the shipped gallery textures. Each one is a pure function of
// the tile size: fixed seeds, no clock, no global state.
#pragma once

#include <vector>

#include <QImage>

namespace texgen {

struct TRecipe {
  const char* name;     // file name without ".gif", e.g. "tex01_marble"
  int size;             // square tile, 64 to 256 pixels
  double ditherLevels;  // ordered dither added before colour reduction (0: none)
  QImage (*make)(int size);
};

const std::vector<TRecipe>& Recipes();

}  // namespace texgen
