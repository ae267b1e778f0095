// Softens (and for the slanted directions, slants) a shadow drawn into a
// 24-bit picture, in place.
#pragma once

#include "model/Dib.h"
#include "model/Settings.h"

// Each pixel becomes the truncated mean of the four corners of a square of
// side `softness` around it, read from the unchanged picture; pixels whose
// square leaves the picture keep their values. Returns false, changing
// nothing, when there is no memory for the copy it reads from.
bool SoftenShadowPixels(const TDib& bitmap, int softness);

// Leans the picture over by 45 degrees with its foot on the bottom row:
// row y moves (height - 1 - y) pixels to the left or right, the vacated
// pixels turn white. Other directions do nothing.
void SlantShadow(const TDib& bitmap, TShadowDirection direction);

// Softening, then slant, of a 24-bit picture; other depths are left alone,
// and so is the whole picture when memory for the softening runs out.
void SoftenShadow(const TDib& bitmap, const TShadowSettings& shadow);
