// Softens (and for the slanted directions, slants) a shadow drawn into a
// 24-bit picture, in place.
#pragma once

#include "image/Dib.h"
#include "render/Settings.h"

void SoftenShadow(const TDib& bitmap, const TShadowSettings& shadow);
