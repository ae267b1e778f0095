// Small helpers for contour-line tests.
#pragma once

#include <string>
#include <vector>

#include "deform/Lines.h"

// The samples of a line through the given vertices.
inline std::vector<TPoint> Rasterized(const std::vector<TPoint>& vertices) {
  TLine line;
  line.SetPoints(vertices);
  line.Rasterize();
  return line.Samples();
}

// "(x,y)(x,y)...": readable in a failed comparison.
inline std::string Show(const std::vector<TPoint>& v) {
  std::string s;
  for (TPoint p : v) s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return s;
}
