// Bends the text layer into the envelope between the top and bottom contour
// lines and blends it into the result picture through its coverage.
#pragma once

#include <cstdint>

#include "deform/Lines.h"
#include "render/Pictures.h"
#include "render/Settings.h"

// Integer square root by Newton's iteration on 32-bit integers: exact for
// squares, at times one more than the floor.
uint32_t NewtonSqrt(uint32_t q);

// Background, the frame under or over the text, and the column mapping.
void RenderDib(const TSettings& settings, TPictures& pictures, const TLines& lines);
