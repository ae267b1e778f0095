#include "surface/Background.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Writes the first count pixels of texture line ty (from the top) as B, G, R,
// looking indexed pixels up in the texture's colour table.
void TextureLineToBgr(const TDib& texture, int ty, int count, uint8_t* out) {
  const uint8_t* in = DibLine(texture, ty);
  const TRgbQuad* table = DibColors(texture);
  const int tableSize = DibTableSize(texture);
  auto indexed = [&](int x, unsigned index) {
    const TRgbQuad q = int(index) < tableSize ? table[index] : TRgbQuad{};
    out[3 * x] = q.rgbBlue, out[3 * x + 1] = q.rgbGreen, out[3 * x + 2] = q.rgbRed;
  };
  switch (DibBitCount(texture)) {
    case 24:
      std::memcpy(out, in, std::size_t(count) * 3);
      break;
    case 32:
      for (int x = 0; x < count; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      break;
    case 8:
      for (int x = 0; x < count; ++x) indexed(x, in[x]);
      break;
    case 4:
      for (int x = 0; x < count; ++x) indexed(x, (x & 1) ? (in[x >> 1] & 0x0fu) : (in[x >> 1] >> 4u));
      break;
    case 1:
      for (int x = 0; x < count; ++x) indexed(x, (in[x >> 3] >> (7 - (x & 7))) & 1u);
      break;
    default:
      std::memset(out, 0, std::size_t(count) * 3);
      break;  // unreadable depth: nothing drawn
  }
}

}  // namespace

void FillDi0Bkgnd(const TDib& result, const TSurfaceSettings& background, const TDib& bkTexture) {
  if (!result.Bits || DibBitCount(result) != 24) return;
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
      TextureLineToBgr(bkTexture, y, count, line);
      RepeatAcross(line, count, w);
    }
  } else {
    // Nothing to paint: the bitmap's initial black.
    std::memset(DibLine(result, 0), 0, lineBytes);
  }
  for (int y = period; y < h; ++y) std::memcpy(DibLine(result, y), DibLine(result, y - period), lineBytes);
}
