/*
 * Builds the default design, whose envelope is inset by a twentieth of each side, rescales
 * envelope vertices when the picture size changes, and counts the samples an envelope line
 * rasterises to without drawing it.
 */
#include "model/Design.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// Integer division; for 1000 x 600 the top runs (50, 30) to (950, 30) and the bottom (50, 570) to
// (950, 570).
TEnvelope StartEnvelope(int w, int h) {
  TEnvelope e;
  e.top = {{w / 20, h / 20}, {w - w / 20, h / 20}};
  e.bottom = {{w / 20, h - h / 20}, {w - w / 20, h - h / 20}};
  return e;
}

TDesign DefaultDesign() {
  TDesign d;
  d.envelope = StartEnvelope(d.settings.width, d.settings.height);
  return d;
}

void ScaleVertices(std::vector<TPoint>& points, double sx, double sy) {
  // Truncated toward zero, and kept in 32 bits whatever the factor.
  auto scale = [](int32_t v, double s) {
    // Clamping before the cast keeps an out-of-range product from converting to int32_t, which
    // would be undefined.
    return int32_t(std::clamp(std::trunc(double(v) * s), double(INT32_MIN), double(INT32_MAX)));
  };
  for (TPoint& p : points) p = {scale(p.X, sx), scale(p.Y, sy)};
}

void ResizeDesign(TDesign& d, int width, int height, bool scaleEnvelope) {
  // Factors come from the old size, so they must be taken before the settings are overwritten.
  const double sx = double(width) / d.settings.width;
  const double sy = double(height) / d.settings.height;
  d.settings.width = width;
  d.settings.height = height;
  if (!scaleEnvelope) return;
  ScaleVertices(d.envelope.top, sx, sy);
  ScaleVertices(d.envelope.bottom, sx, sy);
}

int64_t EnvelopeSampleCount(const std::vector<TPoint>& points) {
  // Each segment rasterises to one sample per step along its longer axis,
  // both ends included.
  int64_t samples = 0;
  // A shared vertex counts once per segment; (0,0),(10,3) gives 11, and fewer than two points give
  // 0.
  for (size_t i = 1; i < points.size(); ++i)
    samples += std::max(std::llabs(int64_t(points[i].X) - points[i - 1].X),
                        std::llabs(int64_t(points[i].Y) - points[i - 1].Y)) +
               1;
  return samples;
}
