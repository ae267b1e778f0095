#include "effects/Frame.h"

void RenderBorder(const TDib&, const TFrameSettings&) {
  // The frame styles come with the effects.
}
