/*
 * Holds an envelope line as its vertices plus its samples, the pixel points of the polyline, which
 * Rasterize fills with one Bresenham walk per segment. SetPoints replaces the vertices and
 * discards the samples, so callers rasterize again afterwards, as SetDefaultLines and ScaleLine
 * do. SetPoint changes one vertex and leaves the samples as they are. Out-of-range indices are
 * ignored on writing and read back as a zero point.
 */
#include "deform/Lines.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QPainter>
#include <QPolygon>

void TLine::AddPoint(int32_t x, int32_t y) { points_.push_back({x, y}); }

void TLine::SetPoint(int index, int32_t x, int32_t y) {
  if (index >= 0 && index < Count()) points_[size_t(index)] = {x, y};
}

TPoint TLine::GetPoint(int index) const {
  return (index >= 0 && index < Count()) ? points_[size_t(index)] : TPoint{};
}

TPoint TLine::GetSample(int index) const {
  return (index >= 0 && index < SampleCount()) ? samples_[size_t(index)] : TPoint{};
}

void TLine::Clear() {
  points_.clear();
  points_.shrink_to_fit();
  samples_.clear();
  samples_.shrink_to_fit();
}

void TLine::SetPoints(std::vector<TPoint> points) {
  points_ = std::move(points);
  samples_.clear();
}

void TLine::Draw(QPainter& canvas) const {
  // One path, so a dotted pen keeps its pattern across the vertices; an empty
  // line draws nothing.
  QPolygon poly;
  for (const TPoint& p : points_) poly << QPoint(p.X, p.Y);
  if (poly.size() >= 2) canvas.drawPolyline(poly);
}

bool TLine::Rasterize() {
  samples_.clear();
  // The count comes from EnvelopeSampleCount before any sample is made; a line that would exceed
  // kMaxEnvelopeSamples is left with no samples and reports false.
  if (EnvelopeSampleCount(points_) > kMaxEnvelopeSamples) return false;
  for (size_t i = 1; i < points_.size(); ++i)
    RasterizeSegment(points_[i - 1].X, points_[i - 1].Y, points_[i].X, points_[i].Y);
  return true;
}

void TLine::RasterizeSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const size_t start = samples_.size();
  const TPoint end{x2, y2};
  // 64-bit differences and error terms: vertices may lie anywhere in 32 bits.
  const int64_t adx = std::llabs(int64_t(x2) - x1), ady = std::llabs(int64_t(y2) - y1);
  if (adx < ady) {  // Y major; 45 degrees counts as X major
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int32_t step = x2 > x1 ? 1 : -1;
    const int64_t dy = ady, ax = adx;
    // This is the Bresenham decision term. For example, from (0,0) to (1,3): dy is 3, ax is 1 and
    // error starts at -1, which gives the samples (0,0), (0,1), (1,2) and (1,3).
    int64_t error = 2 * ax - dy;
    int32_t x = x1;
    samples_.push_back({x1, y1});
    for (int64_t y = int64_t(y1) + 1; y <= y2; ++y) {
      if (error >= 0) {
        x += step;
        error += 2 * (ax - dy);
      } else {
        error += 2 * ax;
      }
      samples_.push_back({x, int32_t(y)});
    }
  } else {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const int32_t step = y2 > y1 ? 1 : -1;
    const int64_t dx = adx, ay = ady;
    int64_t error = 2 * ay - dx;
    int32_t y = y1;
    samples_.push_back({x1, y1});
    for (int64_t x = int64_t(x1) + 1; x <= x2; ++x) {
      if (error >= 0) {
        y += step;
        error += 2 * (ay - dx);
      } else {
        error += 2 * ay;
      }
      samples_.push_back({int32_t(x), y});
    }
  }
  // A run generated from the far end is turned round, so samples always run
  // from the first vertex to the second.
  if (samples_[start] == end) std::reverse(samples_.begin() + std::ptrdiff_t(start), samples_.end());
}

void SetDefaultLines(TLines& lines, int w, int h) {
  TEnvelope start = StartEnvelope(w, h);
  lines[TopLine].SetPoints(std::move(start.top));
  lines[BottomLine].SetPoints(std::move(start.bottom));
  for (TLine& line : lines) line.Rasterize();
}

void ScaleLine(TLine& line, double sx, double sy) {
  std::vector<TPoint> points = line.Points();
  ScaleVertices(points, sx, sy);
  line.SetPoints(std::move(points));
  line.Rasterize();
}
