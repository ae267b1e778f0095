// Builds the coloured text layer (TextDib) and its coverage (MaskDib) from the
// text, surface, 3D border, contour and shadow settings.
#pragma once

#include "render/Pictures.h"
#include "render/Settings.h"

void RenderText(const TSettings& settings, TPictures& pictures);
