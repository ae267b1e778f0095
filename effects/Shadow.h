// Softens (and for the slanted directions, slants) a shadow drawn into a
// 24-bit picture, in place.
#pragma once

#include <cstdint>
#include <memory>

#include "image/InkPlane.h"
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

// A shadow drawn in one colour on white and softened and slanted by
// SoftenShadow holds in every byte either that colour's byte or white's, or
// the mean of four of them: it is fixed by how many of a pixel's four corners
// lie on ink. These are those counts (0 .. 4, 4 for an ink pixel the softening
// leaves alone, 0 where the slant uncovers), width x height, row by row, for
// the shadow ink of `ink`. Empty when memory runs out.
std::unique_ptr<uint8_t[]> ShadowInkCounts(const TInkPlane& ink, const TShadowSettings& shadow);

// The byte of a shadow pixel with `count` ink corners, for the colour's byte c.
inline uint8_t ShadowByte(int count, uint8_t c) { return uint8_t((count * c + (4 - count) * 255) >> 2); }
