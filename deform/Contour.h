// The contour effect: shifts rows and columns of a 24-bit picture in place by
// sine or random offsets. Every call restarts its generator with the same
// seed, so all pictures of one pass get the same deformation.
#pragma once

#include "image/Dib.h"
#include "render/Settings.h"

void Disorb(const TDib& bitmap, const TContourSettings& contour);
