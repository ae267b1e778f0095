#include "image/PngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

void Put32(QByteArray& out, uint32_t v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(b, 4);
}

void PutChunk(QByteArray& out, const char* type, const uint8_t* data, std::size_t size) {
  Put32(out, uint32_t(size));
  const qsizetype start = out.size();
  out.append(type, 4);
  if (size) out.append(reinterpret_cast<const char*>(data), qsizetype(size));
  Put32(out, libdeflate_crc32(0, out.constData() + start, std::size_t(out.size() - start)));
}

struct TCompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

bool EncodePng24(const TDib& dib, int compression, QByteArray& out) {
  const int bits = DibBitCount(dib);
  if (!dib.Bits || (bits != 24 && bits != 32) || compression < kMinPngCompression ||
      compression > kMaxPngCompression)
    return false;
  const int w = DibWidth(dib), h = DibHeight(dib);
  const int step = bits / 8;
  const std::size_t rowBytes = std::size_t(w) * 3;
  const std::size_t rawBytes = (rowBytes + 1) * std::size_t(h);

  std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor(
      libdeflate_alloc_compressor(compression));
  if (!compressor) return false;
  try {
    // Every row gets the "up" filter (the first row has nothing above, so it
    // stays as it is): the cheapest filter that still packs these pictures well.
    std::vector<uint8_t> raw(rawBytes);
    std::vector<uint8_t> above(rowBytes, 0), rgb(rowBytes);
    for (int y = 0; y < h; ++y) {
      const uint8_t* in = DibLine(dib, y);
      for (int x = 0; x < w; ++x, in += step) {
        rgb[3 * std::size_t(x)] = in[2];
        rgb[3 * std::size_t(x) + 1] = in[1];
        rgb[3 * std::size_t(x) + 2] = in[0];
      }
      uint8_t* row = raw.data() + (rowBytes + 1) * std::size_t(y);
      row[0] = 2;  // up
      for (std::size_t i = 0; i < rowBytes; ++i) row[1 + i] = uint8_t(rgb[i] - above[i]);
      above.swap(rgb);
    }

    // Pictures pack to a fraction of their size: try a quarter first and take
    // the worst case only if that does not do, to keep the peak low.
    std::vector<uint8_t> packed(rawBytes / 4 + 1024);
    std::size_t packedBytes =
        libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), packed.data(), packed.size());
    if (packedBytes == 0) {
      packed.assign(libdeflate_zlib_compress_bound(compressor.get(), raw.size()), 0);
      packedBytes =
          libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), packed.data(), packed.size());
      if (packedBytes == 0) return false;
    }
    raw = std::vector<uint8_t>();

    out.append("\x89PNG\r\n\x1a\n", 8);
    uint8_t header[13];
    const uint32_t dims[2] = {uint32_t(w), uint32_t(h)};
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b) header[4 * k + b] = uint8_t(dims[k] >> (24 - 8 * b));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // not interlaced
    PutChunk(out, "IHDR", header, sizeof header);
    // 3780 pixels per metre (96 dpi), as Qt writes for a picture made in memory.
    const uint8_t physical[9] = {0, 0, 0x0e, 0xc4, 0, 0, 0x0e, 0xc4, 1};
    PutChunk(out, "pHYs", physical, sizeof physical);
    // Chunks of a megabyte: the length field allows more, but readers
    // need not.
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    for (std::size_t at = 0; at < packedBytes; at += kChunk)
      PutChunk(out, "IDAT", packed.data() + at, std::min(kChunk, packedBytes - at));
    PutChunk(out, "IEND", nullptr, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
