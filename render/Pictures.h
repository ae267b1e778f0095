// The working pictures of a design, each with exactly one owner.
#pragma once

#include <vector>

#include "image/Rastiq.h"

struct TPictures {
  TDibOwner ResultDib;       // the composed picture, the work area's size
  TDibOwner TextDib;         // coloured text layer, rebuilt every pass
  TDibOwner MaskDib;         // its coverage in the blue byte: 0 covered, 255 empty
  TDibOwner FontTextureDib;  // the letters' texture
  TDibOwner BkTextureDib;    // the background's texture
  double TextOpacity = 1.0;  // factor on the mask coverage; never changed
};
