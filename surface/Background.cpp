#include "surface/Background.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/DibImage.h"

namespace {

// Repeats the first period pixels of a line over its whole width by doubling
// the filled part; the filled length stays a multiple of the period, so every
// pixel x ends up equal to pixel x mod period.
void RepeatAcross(uint8_t* line, int period, int width) {
  std::size_t filled = std::size_t(period) * 3;
  const std::size_t total = std::size_t(width) * 3;
  while (filled < total) {
    const std::size_t n = std::min(filled, total - filled);
    std::memcpy(line + filled, line, n);
    filled += n;
  }
}

}  // namespace

void FillDi0Bkgnd(const TDib& result, const TSurfaceSettings& background, const TDib& bkTexture) {
  if (!DibIs24Bit(result)) return;
  const int w = DibWidth(result), h = DibHeight(result);
  const std::size_t lineBytes = std::size_t(w) * 3;

  // Each line of the first period rows is built once (one tile row, then
  // doubled across); every later line copies the line one period above it.
  int period = 1;
  if (background.kind == TSurfaceKind::Colour) {
    const TRgb c = SplitColor(background.colour);
    uint8_t* first = DibLine(result, 0);
    first[0] = c.blue, first[1] = c.green, first[2] = c.red;
    RepeatAcross(first, 1, w);
  } else if (background.textured() && bkTexture.Bits && DibWidth(bkTexture) > 0 && DibHeight(bkTexture) > 0) {
    const int tw = DibWidth(bkTexture);
    period = std::min(DibHeight(bkTexture), h);
    const int count = std::min(tw, w);
    for (int y = 0; y < period; ++y) {
      uint8_t* line = DibLine(result, y);
      DibLineToBgr(bkTexture, y, count, line);
      RepeatAcross(line, count, w);
    }
  } else {
    // Nothing to paint: the bitmap's initial black.
    std::memset(DibLine(result, 0), 0, lineBytes);
  }
  for (int y = period; y < h; ++y) std::memcpy(DibLine(result, y), DibLine(result, y - period), lineBytes);
}
