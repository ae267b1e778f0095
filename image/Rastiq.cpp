#include "image/Rastiq.h"

#include <algorithm>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include "image/FileIo.h"

namespace {

constexpr uint32_t kOwnedMagic = 0x5a524449;  // marks records filled by newdib

int TableEntries(int bitCount) { return bitCount <= 8 ? (1 << bitCount) : 0; }

// Lays a colour with alpha over white.
QRgb OverWhite(QRgb c) {
  const int a = qAlpha(c);
  if (a == 255) return c;
  auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

void Fail(TDib& dib, QString* reason, const QString& why) {
  dib = TDib{};
  if (reason) *reason = why;
}

// Copies a QImage that is Indexed8 or Mono into an indexed TDib.
bool FillIndexed(TDib& dib, const QImage& img, int bitCount) {
  newdib(dib, img.width(), img.height(), bitCount, nullptr, 0);
  if (!dib.Bits) return false;
  TRgbQuad* table = DibColors(dib);
  const QList<QRgb> colors = img.colorTable();
  const int n = std::min<int>(colors.size(), TableEntries(bitCount));
  for (int i = 0; i < n; ++i) {
    const QRgb c = OverWhite(colors[i]);
    table[i] = TRgbQuad{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0};
  }
  for (int y = 0; y < img.height(); ++y) {
    uint8_t* dst = DibLine(dib, y);
    const uchar* src = img.constScanLine(y);
    if (bitCount == 8) {
      std::memcpy(dst, src, size_t(img.width()));
    } else {
      // Format_Mono keeps the first pixel in the high bit, as DIB rows do.
      std::memcpy(dst, src, size_t((img.width() + 7) / 8));
    }
  }
  return true;
}

// Rows y0 .. y0 + count - 1 of a picture of any format as ARGB32, with
// transparency laid over white. Converting a band at a time keeps the
// picture from being held in 32 bits whole next to the decoded one and the
// result; every conversion to ARGB32 works pixel by pixel, so the bands give
// the bytes the whole picture would.
QImage ArgbBand(const QImage& img, int y0, int count) {
  QImage band(img.constScanLine(y0), img.width(), count, img.bytesPerLine(), img.format());
  if (img.colorCount() > 0) band.setColorTable(img.colorTable());
  QImage rgb = band.convertToFormat(QImage::Format_ARGB32);
  if (img.hasAlphaChannel()) {
    for (int y = 0; y < rgb.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
      for (int x = 0; x < rgb.width(); ++x) line[x] = OverWhite(line[x]);
    }
  }
  return rgb;
}

// Calls visit(yFromTop, argbLine) for every line of the picture, a band of
// about 4 MB at a time; stops and returns false as soon as visit does.
template <class Visit>
bool ForEachArgbLine(const QImage& img, Visit visit) {
  const int bandRows = std::max(1, int((std::size_t(4) << 20) / (std::size_t(img.width()) * 4)));
  for (int y0 = 0; y0 < img.height(); y0 += bandRows) {
    const QImage band = ArgbBand(img, y0, std::min(bandRows, img.height() - y0));
    if (band.isNull()) return false;
    for (int y = 0; y < band.height(); ++y)
      if (!visit(y0 + y, reinterpret_cast<const QRgb*>(band.constScanLine(y)))) return false;
  }
  return true;
}

// Colour-table index of each colour of a picture of at most 256 colours, in
// the order the colours first appear. An open-addressed table twice the size
// of the largest palette: no allocation per pixel, one probe for most.
class TFewColours {
 public:
  TFewColours() { std::fill(std::begin(index_), std::end(index_), int16_t(-1)); }

  // The colour's index, adding it if new; -1 once a 257th colour turns up.
  int IndexOf(QRgb c) {
    if (count_ > 0 && c == lastColour_) return lastIndex_;
    uint32_t slot = (c * 0x9e3779b1u) >> (32 - kBits);
    while (index_[slot] >= 0 && keys_[slot] != c) slot = (slot + 1) & (kSlots - 1);
    if (index_[slot] < 0) {
      if (count_ == 256) return -1;
      keys_[slot] = c;
      index_[slot] = int16_t(count_);
      colours_[count_++] = c;
    }
    lastColour_ = c;
    lastIndex_ = index_[slot];
    return lastIndex_;
  }
  int Count() const { return count_; }
  QRgb Colour(int i) const { return colours_[i]; }

 private:
  static constexpr int kBits = 9;
  static constexpr uint32_t kSlots = 1u << kBits;
  QRgb keys_[kSlots] = {};
  int16_t index_[kSlots];
  QRgb colours_[256] = {};
  int count_ = 0;
  QRgb lastColour_ = 0;
  int lastIndex_ = 0;
};

// A picture of at most 256 colours from a palette format (GIF decodes to
// 32-bit in Qt) keeps an exact colour table, in the order the colours first
// appear; returns false if there are more.
bool FillFromFewColours(TDib& dib, const QImage& img) {
  newdib(dib, img.width(), img.height(), 8, nullptr, 0);
  if (!dib.Bits) return false;
  TFewColours colours;
  const int w = img.width();
  const bool few = ForEachArgbLine(img, [&](int y, const QRgb* line) {
    uint8_t* dst = DibLine(dib, y);
    for (int x = 0; x < w; ++x) {
      const int i = colours.IndexOf(line[x] | 0xff000000u);
      if (i < 0) return false;
      dst[x] = uint8_t(i);
    }
    return true;
  });
  if (!few) {
    deldib(dib);
    dib = TDib{};
    return false;
  }
  TRgbQuad* table = DibColors(dib);
  for (int i = 0; i < colours.Count(); ++i) {
    const QRgb c = colours.Colour(i);
    table[i] = TRgbQuad{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0};
  }
  return true;
}

bool Fill24(TDib& dib, const QImage& img) {
  newdib(dib, img.width(), img.height(), 24, nullptr, 0);
  if (!dib.Bits) return false;
  const int w = img.width();
  return ForEachArgbLine(img, [&](int y, const QRgb* line) {
    uint8_t* dst = DibLine(dib, y);
    for (int x = 0; x < w; ++x) {
      dst[3 * x] = uint8_t(qBlue(line[x]));
      dst[3 * x + 1] = uint8_t(qGreen(line[x]));
      dst[3 * x + 2] = uint8_t(qRed(line[x]));
    }
    return true;
  });
}

// Colour of a pixel of any supported depth (row in memory order).
QRgb PixelRgb(const TDib& dib, int x, int memRow) {
  const int bits = DibBitCount(dib);
  const uint32_t v = getpixel(dib, x, memRow);
  if (bits <= 8) {
    const TRgbQuad q = DibColors(dib)[v];
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  return qRgb((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

std::size_t g_allocationLimit = 0;  // 0: kMaxDibBytes

}  // namespace

void KeepPictureMemory() {
#if defined(__GLIBC__)
  // Every pass frees and re-creates pictures of the same few sizes. By default
  // glibc hands blocks of that size straight back to the system and maps fresh
  // pages for the next pass, and touching those pages costs more than the
  // pass's arithmetic. Keeping picture-sized blocks in the process lets the
  // next pass reuse them.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void OverrideDibAllocationLimit(std::size_t bytes) { g_allocationLimit = bytes; }

std::size_t DibRowBytes(int width, int bitCount) {
  if (width <= 0 || width > kMaxDibSide || !DibDepthValid(bitCount)) return 0;
  const std::size_t bitsPerRow = std::size_t(width) * std::size_t(bitCount);
  return ((bitsPerRow + 31) / 32) * 4;
}

void newdib(TDib& dib, int width, int height, int bitCount, const TBitmapInfoHeader* paletteSource,
            int colorCount, TDibFill fill) {
  dib = TDib{};
  if (height <= 0 || height > kMaxDibSide) return;
  const std::size_t rowBytes = DibRowBytes(width, bitCount);
  if (rowBytes == 0) return;
  const std::size_t limit = g_allocationLimit ? g_allocationLimit : kMaxDibBytes;
  if (rowBytes > limit / std::size_t(height)) return;  // overflow-safe size check
  const std::size_t imageBytes = rowBytes * std::size_t(height);

  const int entries = TableEntries(bitCount);
  auto* info = static_cast<TBitmapInfoHeader*>(
      std::calloc(1, sizeof(TBitmapInfoHeader) + sizeof(TRgbQuad) * std::size_t(entries)));
  auto* bits =
      static_cast<uint8_t*>(fill == TDibFill::Zero ? std::calloc(imageBytes, 1) : std::malloc(imageBytes));
  if (!info || !bits) {
    std::free(info);
    std::free(bits);
    return;
  }
  info->biSize = sizeof(TBitmapInfoHeader);
  info->biWidth = width;
  info->biHeight = height;
  info->biPlanes = 1;
  info->biBitCount = uint16_t(bitCount);
  info->biSizeImage = uint32_t(imageBytes);
  info->biClrUsed = uint32_t(entries);

  auto* table = reinterpret_cast<TRgbQuad*>(info + 1);
  if (paletteSource && entries > 0 && colorCount > 0) {
    const auto* src = reinterpret_cast<const TRgbQuad*>(paletteSource + 1);
    const int n = std::min(colorCount, entries);
    std::memcpy(table, src, sizeof(TRgbQuad) * std::size_t(n));
  }

  dib.Info = info;
  dib.Private[0] = kOwnedMagic;
  dib.Private[1] = uint32_t(entries);
  dib.Bits = bits;
  dib.RowBytes = int32_t(rowBytes);
  dib.HasPalette = entries > 0 ? 1 : 0;
  dib.Palette = entries > 0 ? table : nullptr;
}

void deldib(TDib dib) {
  std::free(dib.Bits);
  std::free(dib.Info);
}

void OpenDib(TDib& dib, const QString& fileName, int /*flags*/, void* /*window*/, QString* reason) {
  dib = TDib{};
  QByteArray bytes;
  QString why;
  if (!ReadRegularFile(fileName, kMaxPictureFileBytes, bytes, &why)) return Fail(dib, reason, why);
  OpenDibFromMemory(dib, std::move(bytes), reason);
}

void OpenDibFromMemory(TDib& dib, QByteArray bytes, QString* reason) {
  dib = TDib{};
  QImage img;
  QByteArray format;
  // Some of Qt's readers trust lengths in the file and ask for gigabytes
  // (a 325-byte ICNS file asks for 4 GB); where the memory is not there, Qt
  // throws. A picture that cannot be read is a failure like any other.
  try {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Judge the file by its content, so a picture under the wrong extension
    // still opens and a non-picture under a picture's extension fails cleanly.
    reader.setDecideFormatFromContent(true);
    // The decoder gets the same allocation limit as a picture (at least the
    // megabyte that is Qt's unit, for 0 would mean no limit at all).
    const std::size_t limit = g_allocationLimit ? g_allocationLimit : kMaxDibBytes;
    reader.setAllocationLimit(std::max(1, int(limit >> 20)));
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxDibSide || size.height() > kMaxDibSide ||
                           std::size_t(size.width()) * std::size_t(size.height()) * 4 > limit)) {
      return Fail(dib, reason, QStringLiteral("The picture is too large."));
    }
    format = reader.format();
    img = reader.read();
    if (img.isNull()) return Fail(dib, reason, reader.errorString());
  } catch (const std::bad_alloc&) {
    return Fail(dib, reason, QStringLiteral("There is not enough memory to read this picture."));
  }
  bytes = QByteArray();  // decoded: the file's bytes are no longer needed

  bool ok = false;
  if (img.format() == QImage::Format_Indexed8 && img.colorCount() > 0 && img.colorCount() <= 256) {
    ok = FillIndexed(dib, img, 8);
  } else if ((img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB) &&
             img.colorCount() <= 2) {
    ok = FillIndexed(dib, img.convertToFormat(QImage::Format_Mono), 1);
  } else {
    if (format == "gif") ok = FillFromFewColours(dib, img);
    if (!ok) {
      deldib(dib);
      ok = Fill24(dib, img);
    }
  }
  if (!ok) {
    deldib(dib);
    return Fail(dib, reason, QString::fromLatin1(msg::kNoMemoryFunction));
  }
}

QString GetDIBOpenFilter() {
  // One entry for every readable format, plus a first entry with all of them.
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  QStringList patterns;
  QStringList entries;
  for (const QByteArray& f : formats) {
    const QString ext = QString::fromLatin1(f).toLower();
    const QString pattern = QStringLiteral("*.") + ext;
    patterns << pattern;
    entries << QStringLiteral("%1 pictures|%2").arg(ext.toUpper(), pattern);
  }
  QString all = QStringLiteral("All pictures|") + patterns.join(QLatin1Char(';'));
  if (!entries.isEmpty()) all += QLatin1Char('|') + entries.join(QLatin1Char('|'));
  return all;
}

QString DibOpenFilterForQt(const QString& barFilter) {
  const QStringList parts = barFilter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return out.join(QStringLiteral(";;"));
}

uint32_t getpixel(const TDib& dib, int x, int y) {
  if (!dib.Bits || x < 0 || y < 0 || x >= DibWidth(dib) || y >= DibHeight(dib)) return 0;
  const uint8_t* row = dib.Bits + std::ptrdiff_t(y) * dib.RowBytes;
  switch (DibBitCount(dib)) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0fu) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 24: {
      const uint8_t* p = row + 3 * x;
      return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default:
      return 0;
  }
}

void setpixel(const TDib& dib, int x, int y, uint32_t value) {
  if (!dib.Bits || x < 0 || y < 0 || x >= DibWidth(dib) || y >= DibHeight(dib)) return;
  uint8_t* row = dib.Bits + std::ptrdiff_t(y) * dib.RowBytes;
  switch (DibBitCount(dib)) {
    case 1: {
      const uint8_t mask = uint8_t(0x80u >> (x & 7));
      row[x >> 3] = (value & 1u) ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xf0u) | (value & 0x0fu)) : uint8_t((b & 0x0fu) | ((value & 0x0fu) << 4));
      break;
    }
    case 8:
      row[x] = uint8_t(value);
      break;
    case 24:
      row[3 * x] = uint8_t(value);
      row[3 * x + 1] = uint8_t(value >> 8);
      row[3 * x + 2] = uint8_t(value >> 16);
      break;
    case 32:
      std::memcpy(row + 4 * x, &value, 4);
      break;
    default:
      break;
  }
}

void DIBHalftoneDIB(TDib& result, const TDib& source) {
  DIBHalftoneDIBXY(result, source, DibWidth(source), DibHeight(source));
}

void DIBHalftoneDIBXY(TDib& result, const TDib& source, int width, int height) {
  // 4 x 4 Bayer thresholds, spread over one step of the 6-level cube.
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const bool usable = source.Bits && width > 0 && height > 0;
  newdib(result, usable ? width : 1, usable ? height : 1, 8, nullptr, 0);
  if (!result.Bits) newdib(result, 1, 1, 8, nullptr, 0);
  if (!result.Bits) return;  // not even one pixel: nothing can be drawn anyway
  TRgbQuad* table = DibColors(result);
  for (int i = 0; i < 216; ++i) {
    table[i] = TRgbQuad{uint8_t(51 * (i % 6)), uint8_t(51 * (i / 6 % 6)), uint8_t(51 * (i / 36)), 0};
  }
  if (!usable) return;
  const int sw = DibWidth(source), sh = DibHeight(source);
  const int w = DibWidth(result), h = DibHeight(result);
  for (int y = 0; y < h; ++y) {
    const int sy = int(int64_t(y) * sh / h);
    uint8_t* dst = result.Bits + std::ptrdiff_t(y) * result.RowBytes;
    for (int x = 0; x < w; ++x) {
      const int sx = int(int64_t(x) * sw / w);
      const QRgb c = PixelRgb(source, sx, sy);
      // The threshold sits in the middle of its sixteenth of a cube step.
      const int t = ((2 * kBayer[y & 3][x & 3] + 1) * 255) / 32;
      auto level = [t](int v) {
        const int q = v * 5;
        return q / 255 + ((q % 255) > t ? 1 : 0);
      };
      dst[x] = uint8_t(level(qRed(c)) * 36 + level(qGreen(c)) * 6 + level(qBlue(c)));
    }
  }
}

TDib MakeDIBCopy(const TDib& source, TMessage* message) {
  TDib result;
  if (!source.Bits) return result;
  int32_t n = DibColorCount(source);
  if (n > 256) n = 0;
  newdib(result, DibWidth(source), DibHeight(source), DibBitCount(source), source.Info, n);
  if (!result.Bits) {
    deldib(result);
    if (message) *message = TMessage{QString(), QString::fromLatin1(msg::kNoMemoryFunction)};
    return TDib{};
  }
  std::memcpy(result.Bits, source.Bits, source.Info->biSizeImage);
  return result;
}
