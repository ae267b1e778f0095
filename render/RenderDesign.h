// The one render entry: the window, the command line, the thumbnails and the
// tests all make pictures through it.
#pragma once

#include <optional>

#include <QImage>

#include "deform/Lines.h"
#include "image/Rastiq.h"
#include "model/Design.h"
#include "render/Textures.h"

// Changes to a pass that are not part of the design.
struct TRenderOptions {
  // The background is filled with this colour instead of the background
  // surface; the 3D border still shows the real background where it is set to.
  std::optional<TColor> fill;
};

// The compositor's work for an envelope: per column the pixels of its walk
// from the top sample to the bottom one (no more than the picture spans),
// over all columns. The render refuses an envelope above kMaxWarpWork, so
// that every accepted design renders in seconds, not minutes.
int64_t WarpWork(const TLine& top, const TLine& bottom, int width, int height);
inline constexpr int64_t kMaxWarpWork = 500'000'000;

// Renders the design from scratch: the text layer, the envelope compositor and
// the result filter. Touches no shared state, so passes may run on any thread.
// Returns the finished 24-bit picture of the design's size, or an empty owner
// with *message saying why (a texture the set does not hold, an envelope too
// long to rasterise, or no memory).
TDibOwner RenderDesign(const TDesign& design, const TTextureSet& textures, TMessage* message = nullptr,
                       const TRenderOptions& options = {});

// The lettering alone, with its shadow and 3D border, over nothing: the
// background surface and the edge frame are left out, and the soft edges are
// in the alpha channel (not premultiplied). Laid over the background colour it
// gives the normal picture back, to within rounding. A null image on failure,
// with *message saying why.
QImage RenderTransparent(const TDesign& design, const TTextureSet& textures, TMessage* message = nullptr);
