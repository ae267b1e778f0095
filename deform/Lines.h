// A contour line of the envelope: integer vertices plus the same polyline
// rasterised into one sample per pixel step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/Design.h"

class QPainter;

class TLine {
 public:
  void AddPoint(int32_t x, int32_t y);
  // Overwrites vertex index; an index outside 0 .. Count - 1 changes nothing.
  void SetPoint(int index, int32_t x, int32_t y);
  // Out-of-range reads give (0, 0): callers rely on it.
  TPoint GetPoint(int index) const;
  TPoint GetSample(int index) const;
  void Clear();
  // Clears the line and takes the given vertices; samples are stale until
  // Rasterize runs.
  void SetPoints(std::vector<TPoint> points);
  // Polyline through the vertices with the painter's current pen.
  void Draw(QPainter& canvas) const;
  // Rebuilds the samples from the vertices; samples are stale after
  // AddPoint/SetPoint until this runs. A line longer than
  // kMaxEnvelopeSamples gets no samples and false: it is never built.
  bool Rasterize();
  // Appends the pixels of one segment, running from (x1, y1) to (x2, y2).
  void RasterizeSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  int Count() const { return int(points_.size()); }
  int SampleCount() const { return int(samples_.size()); }
  const std::vector<TPoint>& Points() const { return points_; }
  const std::vector<TPoint>& Samples() const { return samples_; }

 private:
  std::vector<TPoint> points_;
  std::vector<TPoint> samples_;
};

// The window's four lines, always in this order; the scratch partner of
// line i is line i + 2.
enum TLineIndex { TopLine = 0, BottomLine = 1, DrawnTopLine = 2, DrawnBottomLine = 3 };
using TLines = std::array<TLine, 4>;

// Gives the envelope lines their start vertices for a w x h work area and
// rasterises all four lines.
void SetDefaultLines(TLines& lines, int w, int h);

// Scales every vertex by (sx, sy), truncating toward zero, and rasterises the
// line again: the envelope follows a resized picture.
void ScaleLine(TLine& line, double sx, double sy);
