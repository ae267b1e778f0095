// A design: everything that makes a picture and nothing else. A plain value,
// cheap to copy and compare, so the window can tell whether anything changed,
// undo can keep a list of them, and a pass can run on a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Settings.h"

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(TPoint a, TPoint b) { return a.X == b.X && a.Y == b.Y; }
  friend bool operator!=(TPoint a, TPoint b) { return !(a == b); }
};

// The envelope: the vertices of the top and the bottom contour line, in
// picture coordinates.
struct TEnvelope {
  std::vector<TPoint> top;
  std::vector<TPoint> bottom;
  friend bool operator==(const TEnvelope& a, const TEnvelope& b) {
    return a.top == b.top && a.bottom == b.bottom;
  }
  friend bool operator!=(const TEnvelope& a, const TEnvelope& b) { return !(a == b); }
};

struct TDesign {
  TSettings settings;  // every setting, the picture size and both surfaces
  TEnvelope envelope;
  friend bool operator==(const TDesign& a, const TDesign& b) {
    return a.settings == b.settings && a.envelope == b.envelope;
  }
  friend bool operator!=(const TDesign& a, const TDesign& b) { return !(a == b); }
};

// The start envelope of a w x h picture: (w div 20, h div 20) to
// (w - w div 20, h div 20) over (w div 20, h - h div 20) to
// (w - w div 20, h - h div 20).
TEnvelope StartEnvelope(int w, int h);

// Every start value, with the start envelope of the start size.
TDesign DefaultDesign();

// Every vertex (x, y) becomes (trunc(x * sx), trunc(y * sy)).
void ScaleVertices(std::vector<TPoint>& points, double sx, double sy);

// Changes the picture size. With scaleEnvelope the envelope is scaled along
// by new / old size, truncating; otherwise it keeps its pixel coordinates.
void ResizeDesign(TDesign& design, int width, int height, bool scaleEnvelope = true);

// An envelope line may not rasterise to more samples than this: the
// compositor's work and memory grow with it, whatever made the line (a
// file, a resize, an edit, undo).
inline constexpr int64_t kMaxEnvelopeSamples = 1000000;

// Pixels along the envelope's longer line once rasterised: the work the
// compositor does per text column grows with it. Computed from the vertices
// without rasterising.
int64_t EnvelopeSampleCount(const std::vector<TPoint>& points);
