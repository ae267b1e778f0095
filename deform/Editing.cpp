/*
 * Implements the geometry of envelope editing: vertex hit tests, distances, scaling and turning a
 * point about a centre, vector direction, and the corner and anchor of a Move handle with the
 * scale a drag implies. Rounding goes through nearbyint, which rounds half to even under the
 * default rounding mode, and an empty line contributes a zero point.
 */
#include "deform/Editing.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Round half to even, as the rest of the system rounds.
int32_t Round(double v) { return int32_t(std::nearbyint(v)); }

TPoint First(const std::vector<TPoint>& v) { return v.empty() ? TPoint{} : v.front(); }
TPoint Last(const std::vector<TPoint>& v) { return v.empty() ? TPoint{} : v.back(); }

}  // namespace

bool NearPoint(TPoint p, int x, int y) {
  // Widening to 64 bits keeps p.X ± 5 and p.Y ± 5 from overflowing at the ends of the 32-bit
  // range.
  return int64_t(p.X) - 5 <= x && x <= int64_t(p.X) + 5 && int64_t(p.Y) - 5 <= y && y <= int64_t(p.Y) + 5;
}

double PointDistance(TPoint a, TPoint b) {
  const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

TPoint ScaleAroundPoint(TPoint p, TPoint c, double s) {
  return {Round((double(p.X) - c.X) * s + c.X), Round((double(p.Y) - c.Y) * s + c.Y)};
}

TPoint TurnAroundPoint(TPoint p, TPoint c, double cosine, double sine) {
  const double dx = double(p.X) - c.X, dy = double(p.Y) - c.Y;
  // Only the offsets from c are rounded before being added back, so an integer centre stays exact.
  return {int32_t(c.X + Round(dx * cosine - dy * sine)), int32_t(c.Y + Round(dx * sine + dy * cosine))};
}

double Direction(double dx, double dy) {
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return 90;
  const double degrees = std::acos(dx / length) * 180 / kPi;
  return dy < 0 ? -degrees : degrees;
}

TCornerAnchor CornerAndAnchor(const std::vector<TPoint>& top, const std::vector<TPoint>& bottom, int corner) {
  switch (corner) {
    case kTopLeft:
      return {First(top), Last(bottom)};
    case kTopRight:
      return {Last(top), First(bottom)};
    case kBottomLeft:
      return {First(bottom), Last(top)};
    // Any corner value other than 1, 2 or 3 is treated as bottom right.
    default:
      return {Last(bottom), First(top)};
  }
}

double CornerScale(const TCornerAnchor& ca, int x, int y) {
  const double from = PointDistance(ca.corner, ca.anchor);
  if (from == 0) return 0;
  return PointDistance(TPoint{x, y}, ca.anchor) / from;
}
