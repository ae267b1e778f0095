/*
 * Turns a QImage into a GIF89a file without Qt's help. Quantize counts each distinct colour and
 * sorts the colours by packed value, so the result never depends on hash-map order. It then either
 * keeps them all as the palette or reduces them with MedianCut, and maps each pixel, optionally
 * shifted by a Bayer dither offset, to its nearest palette index, cached per colour. EncodeGif
 * writes the header, a global colour table padded to a power of two, one full-size image whose
 * indices Lzw compresses through TBitPacker into 255-byte sub-blocks, and the trailer; WriteGif
 * saves those bytes through QSaveFile.
 */
#include "GifWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <QSaveFile>

#include "Noise.h"

namespace texgen {

namespace {

// One distinct colour of the picture and how often it occurs.
struct TEntry {
  std::array<int, 3> c;  // red, green, blue
  uint32_t count;
  // Packs red, green and blue into 24 bits, as in a QRgb without alpha; the sorts use it as a
  // tie-break, so entries with equal channel values still come out in the same order on every run.
  uint32_t Key() const { return uint32_t(c[0] << 16 | c[1] << 8 | c[2]); }
};

// A box of the median cut: a range of the entry list.
struct TBox {
  // Half-open range [begin, end) of the entry list; MedianCut sorts and splits ranges in place, so
  // boxes never overlap and together cover every entry.
  size_t begin = 0, end = 0;
  double error = 0;  // summed squared distance to the box mean
  int axis = 0;      // channel of the largest spread
};

// Weighted variance per channel times the total count: sumSq - sum²/n equals the sum of w·(c -
// mean)². Two entries of count 1 with red 0 and 10 give 100 - 100/2 = 50, which is 5² + 5². The
// box must hold at least one entry, or n is 0.
void Measure(const std::vector<TEntry>& entries, TBox& box) {
  double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0}, n = 0;
  for (size_t i = box.begin; i < box.end; ++i) {
    const double w = entries[i].count;
    n += w;
    for (int k = 0; k < 3; ++k) {
      sum[k] += w * entries[i].c[k];
      sumSq[k] += w * entries[i].c[k] * entries[i].c[k];
    }
  }
  box.error = 0;
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const double spread = sumSq[k] - sum[k] * sum[k] / n;
    box.error += spread;
    // The strict comparison keeps the earlier channel on a tie, and the start value -1 still sets
    // axis to red when all spreads are 0.
    if (spread > best) best = spread, box.axis = k;
  }
}

int Distance(const std::array<int, 3>& a, QRgb b) {
  const int dr = a[0] - qRed(b), dg = a[1] - qGreen(b), db = a[2] - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// Linear scan over a non-empty palette; on equal distance the lower index wins.
int Nearest(const std::array<int, 3>& c, const std::vector<QRgb>& palette) {
  int best = 0, bestDistance = Distance(c, palette[0]);
  for (int i = 1; i < int(palette.size()); ++i) {
    const int d = Distance(c, palette[size_t(i)]);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Reorders entries in place. Quantize calls it only with more entries than maxColours, and the
// palette can come out shorter when no box can be split any more.
std::vector<QRgb> MedianCut(std::vector<TEntry>& entries, int maxColours) {
  std::vector<TBox> boxes(1);
  boxes[0].end = entries.size();
  Measure(entries, boxes[0]);
  while (int(boxes.size()) < maxColours) {
    // Split the box that costs the most error, at its weighted median.
    TBox* worst = nullptr;
    for (TBox& b : boxes)
      if (b.end - b.begin > 1 && (!worst || b.error > worst->error)) worst = &b;
    // Stops when every box holds one entry or the worst one has no spread left.
    if (!worst || worst->error <= 0) break;
    const int axis = worst->axis;
    std::sort(entries.begin() + long(worst->begin), entries.begin() + long(worst->end),
              [axis](const TEntry& a, const TEntry& b) {
                return a.c[size_t(axis)] != b.c[size_t(axis)] ? a.c[size_t(axis)] < b.c[size_t(axis)]
                                                              : a.Key() < b.Key();
              });
    uint64_t total = 0;
    for (size_t i = worst->begin; i < worst->end; ++i) total += entries[i].count;
    uint64_t running = 0;
    size_t split = worst->begin;
    // Moves the split past entries while the running count stays at most half the total. Counts 1,
    // 1, 1, 5 (total 8) stop at the fourth entry, and the bound end - 1 keeps the upper box
    // non-empty.
    while (split < worst->end - 1 && 2 * (running + entries[split].count) <= total)
      running += entries[split++].count;
    // Counts 5, 1, 1, 1 stop at once, since 2 · 5 > 8; one step forward keeps the lower box
    // non-empty as well.
    if (split == worst->begin) split = worst->begin + 1;
    TBox upper;
    upper.begin = split;
    upper.end = worst->end;
    // worst points into boxes, so it is shrunk and measured before push_back, which may move the
    // vector.
    worst->end = split;
    Measure(entries, *worst);
    Measure(entries, upper);
    boxes.push_back(upper);
  }

  // One colour per box, its count-weighted mean, in box order.
  std::vector<QRgb> palette;
  for (const TBox& b : boxes) {
    double sum[3] = {0, 0, 0}, n = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      n += entries[i].count;
      for (int k = 0; k < 3; ++k) sum[k] += double(entries[i].count) * entries[i].c[size_t(k)];
    }
    palette.push_back(
        qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n))));
  }

  // A few rounds of k-means move each colour to the centre of what it serves.
  for (int round = 0; round < 4; ++round) {
    // Per palette colour: the weighted red, green and blue sums and, in slot 3, the total count of
    // the entries nearest to it.
    std::vector<std::array<double, 4>> acc(palette.size(), {0, 0, 0, 0});
    for (const TEntry& e : entries) {
      auto& a = acc[size_t(Nearest(e.c, palette))];
      for (int k = 0; k < 3; ++k) a[size_t(k)] += double(e.count) * e.c[size_t(k)];
      a[3] += e.count;
    }
    // A colour that no entry chose keeps its value, which also avoids a division by zero.
    for (size_t i = 0; i < palette.size(); ++i)
      if (acc[i][3] > 0)
        palette[i] = qRgb(int(std::lround(acc[i][0] / acc[i][3])), int(std::lround(acc[i][1] / acc[i][3])),
                          int(std::lround(acc[i][2] / acc[i][3])));
  }
  return palette;
}

// Packs codes of varying width, lowest bit first, as GIF wants.
class TBitPacker {
 public:
  // New code bits go in above the pending ones. Width is at most 12 and fewer than 8 bits are
  // pending, so at most 19 bits are held. Put(4, 3) then Put(5, 3) gives 4 | 5 << 3 = 44 in 6
  // bits, with no byte out yet.
  void Put(int code, int width) {
    accumulator_ |= uint32_t(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      bytes_.push_back(uint8_t(accumulator_ & 0xff));
      accumulator_ >>= 8;
      bits_ -= 8;
    }
  }
  // Pads the pending bits with zeros, resets the state and hands the bytes over.
  std::vector<uint8_t> Finish() {
    if (bits_ > 0) bytes_.push_back(uint8_t(accumulator_ & 0xff));
    bits_ = 0;
    accumulator_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t accumulator_ = 0;
  int bits_ = 0;
};

// Codes 0 to clear - 1 stand for single palette indices. With minCodeSize 2, clear is 4, end of
// information is 5, new strings start at 6 and codes start 3 bits wide. child has 4096 × 256
// slots.
std::vector<uint8_t> Lzw(const std::vector<uint8_t>& indices, int minCodeSize) {
  constexpr int kMaxCode = 4095;
  const int clear = 1 << minCodeSize, endOfInfo = clear + 1;
  // child[prefix * 256 + byte] is the code of prefix + byte, 0 when unknown
  // (0 is never a string code: those start above endOfInfo).
  std::vector<uint16_t> child(size_t(kMaxCode + 1) * 256, 0);
  TBitPacker out;
  int width = minCodeSize + 1, next = endOfInfo + 1;
  out.Put(clear, width);
  // An empty picture is still a complete stream: clear, then end of information.
  if (indices.empty()) {
    out.Put(endOfInfo, width);
    return out.Finish();
  }
  // After each code the width grows as soon as the next free code needs one
  // more bit: the decoder adds its entry one code later and so meets the same
  // width when it reads the following code.
  auto output = [&](int code) {
    out.Put(code, width);
    // With minCodeSize 2 the third code is still 3 bits wide; after it next is 8, so the fourth
    // code is 4 bits. Width stops at 12, the largest GIF allows.
    if (next >= (1 << width) && width < 12) ++width;
  };
  // current is the code of the longest run matched so far; a single index is its own code.
  int current = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const int k = indices[i];
    uint16_t& slot = child[size_t(current) * 256 + size_t(k)];
    if (slot) {
      current = slot;
      continue;
    }
    output(current);
    // The table is full. A clear code at the current width makes the decoder reset, and both sides
    // restart with the starting width and no strings.
    if (next >= kMaxCode) {
      out.Put(clear, width);
      std::fill(child.begin(), child.end(), uint16_t(0));
      width = minCodeSize + 1;
      next = endOfInfo + 1;
    } else {
      slot = uint16_t(next++);
    }
    current = k;
  }
  output(current);
  out.Put(endOfInfo, width);
  return out.Finish();
}

// 16-bit little-endian, as GIF stores sizes: 300 becomes 0x2C, 0x01.
void PutWord(QByteArray& out, int value) {
  out.append(char(value & 0xff));
  out.append(char((value >> 8) & 0xff));
}

}  // namespace

TIndexedImage Quantize(const QImage& image, int maxColours, double ditherLevels) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  TIndexedImage result;
  result.width = rgb.width();
  result.height = rgb.height();
  // Out-of-range requests are clamped to 2..256, so every index fits a uint8_t.
  maxColours = std::clamp(maxColours, 2, 256);

  std::unordered_map<uint32_t, uint32_t> histogram;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) ++histogram[line[x] & 0xffffffu];
  }
  std::vector<TEntry> entries;
  entries.reserve(histogram.size());
  for (const auto& [key, count] : histogram)
    entries.push_back(TEntry{{int(key >> 16 & 0xff), int(key >> 8 & 0xff), int(key & 0xff)}, count});
  // A fixed order keeps the output the same from run to run.
  std::sort(entries.begin(), entries.end(),
            [](const TEntry& a, const TEntry& b) { return a.Key() < b.Key(); });

  // When the distinct colours fit, the palette is exactly those colours in key order and dithering
  // is skipped, so every pixel finds its own colour at distance 0.
  const bool exact = int(entries.size()) <= maxColours;
  if (exact) {
    for (const TEntry& e : entries) result.palette.push_back(qRgb(e.c[0], e.c[1], e.c[2]));
  } else {
    result.palette = MedianCut(entries, maxColours);
  }

  std::unordered_map<uint32_t, uint8_t> lookup;
  result.indices.resize(size_t(result.width) * size_t(result.height));
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      std::array<int, 3> c{qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
      if (!exact && ditherLevels > 0) {
        // The same offset goes on all three channels; with ditherLevels 4, the threshold times 4
        // rounds to a value from -2 to 2.
        const int offset = int(std::lround(Bayer8(x, y) * ditherLevels));
        for (int& channel : c) channel = std::clamp(channel + offset, 0, 255);
      }
      const uint32_t key = uint32_t(c[0] << 16 | c[1] << 8 | c[2]);
      auto it = lookup.find(key);
      // Caches the nearest index per colour, so the palette is scanned only once for each distinct
      // (dithered) colour.
      if (it == lookup.end()) it = lookup.emplace(key, uint8_t(Nearest(c, result.palette))).first;
      result.indices[size_t(y) * size_t(result.width) + size_t(x)] = it->second;
    }
  }
  return result;
}

QByteArray EncodeGif(const TIndexedImage& image) {
  // Finds the smallest table of 2^tableBits entries that holds the palette, with 2 entries at
  // least. For example, 5 colours give 3 bits and 8 entries, the last 3 black.
  int tableBits = 1;
  while ((1 << tableBits) < int(image.palette.size())) ++tableBits;
  QByteArray out("GIF89a");
  PutWord(out, image.width);
  PutWord(out, image.height);
  // Global colour table present, 8 bits of colour resolution, table size.
  out.append(char(0x80 | 0x70 | (tableBits - 1)));
  out.append(char(0));  // background colour index
  out.append(char(0));  // square pixels
  for (int i = 0; i < (1 << tableBits); ++i) {
    const QRgb c = i < int(image.palette.size()) ? image.palette[size_t(i)] : qRgb(0, 0, 0);
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
  }
  out.append(char(0x2c));  // image descriptor: whole screen, no local table
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, image.width);
  PutWord(out, image.height);
  // Packed field 0: no local table, not interlaced.
  out.append(char(0));
  // GIF requires a minimum code size of at least 2, so a 2-colour image still codes with 2 bits
  // plus one.
  const int minCodeSize = std::max(2, tableBits);
  out.append(char(minCodeSize));
  const std::vector<uint8_t> data = Lzw(image.indices, minCodeSize);
  // Data goes in sub-blocks of at most 255 bytes, each after its length byte.
  for (size_t pos = 0; pos < data.size(); pos += 255) {
    const size_t n = std::min<size_t>(255, data.size() - pos);
    out.append(char(n));
    out.append(reinterpret_cast<const char*>(data.data() + pos), qsizetype(n));
  }
  out.append(char(0));     // end of image data
  out.append(char(0x3b));  // trailer
  return out;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed write leaves
// any existing file as it was; error may be null.
bool WriteGif(const QString& path, const TIndexedImage& image, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  const QByteArray bytes = EncodeGif(image);
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace texgen
