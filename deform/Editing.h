// The geometry of envelope editing, in picture coordinates, so the window's
// mouse code stays thin and the arithmetic can be tested on its own.
#pragma once

#include <cstdint>

#include "model/Design.h"

// The cursor (x, y) is near p when it lies in the 11 x 11 square around it,
// edges included.
bool NearPoint(TPoint p, int x, int y);

double PointDistance(TPoint a, TPoint b);

// Scales p about c by s; both coordinates rounded half to even.
TPoint ScaleAroundPoint(TPoint p, TPoint c, double s);

// Turns p about c by the angle whose cosine and sine are given; the turned
// offsets are rounded half to even.
TPoint TurnAroundPoint(TPoint p, TPoint c, double cosine, double sine);

// Direction of (dx, dy) in degrees: arccos(dx / length), negated when dy < 0
// (y grows downwards, so positive angles turn clockwise on screen). A vector
// of length 0 points at 90.
double Direction(double dx, double dy);

// The corner handles of the Move mode: which vertex of which line a corner
// is, and the opposite corner it scales about.
enum TCorner { kTopLeft = 1, kTopRight = 2, kBottomLeft = 3, kBottomRight = 4 };
struct TCornerAnchor {
  TPoint corner;  // the grabbed corner
  TPoint anchor;  // the corner diagonally opposite
};
TCornerAnchor CornerAndAnchor(const std::vector<TPoint>& top, const std::vector<TPoint>& bottom, int corner);

// The uniform scale that takes the corner's distance from the anchor to the
// cursor's; 0 when corner and anchor coincide (no scale can be computed).
double CornerScale(const TCornerAnchor& ca, int x, int y);
