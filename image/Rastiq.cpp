#include "image/Rastiq.h"

#include <algorithm>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringList>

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

// A picture of at most 256 colours from a palette format (GIF decodes to
// 32-bit in Qt) keeps an exact colour table; returns false if there are more.
bool FillFromFewColours(TDib& dib, const QImage& rgb) {
  std::unordered_map<QRgb, uint8_t> index;
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb c = line[x] | 0xff000000u;
      if (index.find(c) == index.end()) {
        if (index.size() == 256) return false;
        const auto next = uint8_t(index.size());
        index.emplace(c, next);
      }
    }
  }
  newdib(dib, rgb.width(), rgb.height(), 8, nullptr, 0);
  if (!dib.Bits) return false;
  TRgbQuad* table = DibColors(dib);
  for (const auto& [c, i] : index)
    table[i] = TRgbQuad{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0};
  for (int y = 0; y < rgb.height(); ++y) {
    uint8_t* dst = DibLine(dib, y);
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) dst[x] = index[line[x] | 0xff000000u];
  }
  return true;
}

bool Fill24(TDib& dib, const QImage& rgb32) {
  newdib(dib, rgb32.width(), rgb32.height(), 24, nullptr, 0);
  if (!dib.Bits) return false;
  for (int y = 0; y < rgb32.height(); ++y) {
    uint8_t* dst = DibLine(dib, y);
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
    for (int x = 0; x < rgb32.width(); ++x) {
      dst[3 * x] = uint8_t(qBlue(line[x]));
      dst[3 * x + 1] = uint8_t(qGreen(line[x]));
      dst[3 * x + 2] = uint8_t(qRed(line[x]));
    }
  }
  return true;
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
            int colorCount) {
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
  auto* bits = static_cast<uint8_t*>(std::calloc(imageBytes, 1));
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
  const QFileInfo fi(fileName);
  if (!fi.exists()) return Fail(dib, reason, QStringLiteral("The file does not exist."));
  if (fi.isDir()) return Fail(dib, reason, QStringLiteral("This is a folder, not a picture."));

  QImageReader reader(fileName);
  // Judge the file by its content, so a picture under the wrong extension
  // still opens and a non-picture under a picture's extension fails cleanly.
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(int(kMaxDibBytes >> 20));
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxDibSide || size.height() > kMaxDibSide ||
                         std::size_t(size.width()) * std::size_t(size.height()) * 4 > kMaxDibBytes)) {
    return Fail(dib, reason, QStringLiteral("The picture is too large."));
  }
  const QByteArray format = reader.format();
  QImage img = reader.read();
  if (img.isNull()) return Fail(dib, reason, reader.errorString());

  bool ok = false;
  if (img.format() == QImage::Format_Indexed8 && img.colorCount() > 0 && img.colorCount() <= 256) {
    ok = FillIndexed(dib, img, 8);
  } else if ((img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB) &&
             img.colorCount() <= 2) {
    ok = FillIndexed(dib, img.convertToFormat(QImage::Format_Mono), 1);
  } else {
    QImage rgb = img.convertToFormat(QImage::Format_ARGB32);
    if (img.hasAlphaChannel()) {
      for (int y = 0; y < rgb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x) line[x] = OverWhite(line[x]);
      }
    }
    if (format == "gif") ok = FillFromFewColours(dib, rgb);
    if (!ok) {
      deldib(dib);
      ok = Fill24(dib, rgb);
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
