// The working pictures of one render pass.
#pragma once

#include "image/Rastiq.h"

// The pass owns the result, the text layer and its coverage. The two textures
// are borrowed records (copies share memory): their holder outlives the pass,
// and nothing here frees them.
struct TPictures {
  TDibOwner ResultDib;       // the composed picture, the design's size
  TDibOwner TextDib;         // coloured text layer, rebuilt every pass
  TDibOwner MaskDib;         // its coverage in the blue byte: 0 covered, 255 empty
  TDib FontTextureDib;       // the letters' texture
  TDib BkTextureDib;         // the background's texture
  double TextOpacity = 1.0;  // factor on the mask coverage; never changed
};
