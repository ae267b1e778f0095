// The design the "every effect" benchmarks render: 3 light rays, shadow
// softness 15, sine contour, frame style 2 and a textured background.
#pragma once

#include "image/Rastiq.h"
#include "model/Design.h"

inline TDesign AllEffectsDesign(int width, int height) {
  TDesign design = DefaultDesign();
  if (width != design.settings.width) ResizeDesign(design, width, height);
  TSettings& s = design.settings;
  s.bevel.on = true;
  s.bevel.threeRays = true;
  s.shadow.on = true;
  s.shadow.softness = 15;
  s.shadow.density = 70;
  s.contour.mode = TContourMode::Sine;
  s.frame.style = TFrameStyle::Raised;
  s.background.kind = TSurfaceKind::Texture;
  s.background.galleryIndex = 0;
  return design;
}

// The background texture: 128 x 128 of a fixed pattern, gallery entry 0.
inline TDibOwner AllEffectsTexture() {
  TDib texture;
  newdib(texture, 128, 128, 24, nullptr, 0);
  for (uint32_t i = 0; i < texture.Info->biSizeImage; ++i) texture.Bits[i] = uint8_t(i * 37 + (i >> 9));
  return TDibOwner(texture);
}
