// Paints the background surface over the whole result picture.
#pragma once

#include "image/Dib.h"
#include "render/Settings.h"

void FillDi0Bkgnd(const TDib& result, const TSurfaceSettings& background, const TDib& bkTexture);
