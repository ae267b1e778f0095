// The one render entry: the window, the command line, the thumbnails and the
// tests all make pictures through it.
#pragma once

#include "image/Rastiq.h"
#include "model/Design.h"
#include "render/Textures.h"

// An envelope line may not rasterise to more samples than this: the
// compositor's work and memory grow with it.
inline constexpr int64_t kMaxEnvelopeSamples = 1000000;

// Renders the design from scratch: the text layer, the envelope compositor and
// the result filter. Touches no shared state, so passes may run on any thread.
// Returns the finished 24-bit picture of the design's size, or an empty owner
// with *message saying why (a texture the set does not hold, an envelope too
// long to rasterise, or no memory).
TDibOwner RenderDesign(const TDesign& design, const TTextureSet& textures, TMessage* message = nullptr);
