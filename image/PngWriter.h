// A PNG encoder for 24-bit and 32-bit pictures, written for speed: one "up"
// filter for every row and libdeflate instead of zlib. It writes the same
// pixels, the same header and the same resolution as Qt's PNG writer, several
// times faster at a size within a few percent of Qt's default.
#pragma once

#include <QByteArray>

#include "model/Dib.h"

// PNG compression levels: 0 stores, 9 packs tightest and slowest.
inline constexpr int kMinPngCompression = 0;
inline constexpr int kMaxPngCompression = 9;
// Chosen by measuring a 3000 x 1333 render with every effect on.
inline constexpr int kDefaultPngCompression = 4;

// Appends the picture as a whole PNG file (8-bit RGB) to out. False for an
// empty picture, another depth, a level outside 0 .. 9, or missing memory.
bool EncodePng24(const TDib& dib, int compression, QByteArray& out);
