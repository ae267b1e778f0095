/*
 * Converts picture records to and from QImage and saves them to files. Records keep the bottom
 * line first in memory, so each conversion reads or writes rows in the order QImage expects. Every
 * save runs the same order: SaveTarget settles the format and checks the level and path, then the
 * picture becomes either PNG bytes from EncodePng24 or a QImage, and WritePicture writes that
 * through QSaveFile. DibTo24 widens any readable depth one line at a time through DibLineToBgr.
 */
#include "image/DibImage.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include "image/FileIo.h"
#include "image/Rastiq.h"

QImage DibToQImage(const TDib& dib) {
  if (!dib.Bits) return {};
  const int w = DibWidth(dib), h = DibHeight(dib), bits = DibBitCount(dib);
  // Depths 1, 4 and 8 become Indexed8 with DibTableSize entries; 8-bit rows are copied whole, the
  // others read pixel by pixel through getpixel.
  if (bits <= 8) {
    QImage img(w, h, QImage::Format_Indexed8);
    if (img.isNull()) return {};
    QList<QRgb> table;
    const TRgbQuad* colors = DibColors(dib);
    for (int i = 0; i < DibTableSize(dib); ++i)
      table << qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y) {
      uchar* out = img.scanLine(y);
      // Memory holds the bottom line first: with h = 5, image row 0 comes from memory row 4.
      const int memRow = h - 1 - y;
      if (bits == 8) {
        std::memcpy(out, dib.Bits + std::ptrdiff_t(memRow) * dib.RowBytes, size_t(w));
      } else {
        for (int x = 0; x < w; ++x) out[x] = uchar(getpixel(dib, x, memRow));
      }
    }
    return img;
  }
  QImage img(w, h, QImage::Format_RGB888);
  if (img.isNull()) return {};
  // step is 3 for 24 bits and 4 for 32; blue-green-red bytes are swapped into red-green-blue, and
  // a fourth byte is skipped.
  const int step = bits / 8;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = DibLine(dib, y);
    uchar* out = img.scanLine(y);
    for (int x = 0; x < w; ++x, in += step, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return img;
}

bool CopyQImageIntoDib24(const QImage& image, const TDib& dib) {
  if (!dib.Bits || DibBitCount(dib) != 24 || image.width() != DibWidth(dib) ||
      image.height() != DibHeight(dib))
    return false;
  // Only an image in another format is converted; the copy then swaps each pixel's byte order into
  // the record's blue-green-red.
  const QImage rgb =
      image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* in = rgb.constScanLine(y);
    uint8_t* out = DibLine(dib, y);
    for (int x = 0; x < rgb.width(); ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return true;
}

TDib QImageToDib24(const QImage& image) {
  TDib dib;
  newdib(dib, image.width(), image.height(), 24, nullptr, 0);
  // When newdib fails, the record goes back with null Bits as it is.
  if (dib.Bits && !CopyQImageIntoDib24(image, dib)) {
    deldib(dib);
    return TDib{};
  }
  return dib;
}

QByteArray DibSaveFormat(const QString& path) {
  QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  // Both suffixes pick the same writer: "photo.JPEG" gives "jpg".
  if (suffix == "jpeg") suffix = "jpg";
  return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

namespace {

// Writes the file through QSaveFile: whole or not at all. png holds bytes our
// own encoder made; otherwise image goes through Qt's writer for format.
bool WritePicture(const QString& path, const QByteArray& format, int compression, const QByteArray& png,
                  const QImage& image, QString* error) {
  auto fail = [&path, error](const QString& why) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
    return false;
  };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  // A failed write shows in the file's error; its reason is the system's
  // errno, which Qt loses when a write gets only part of the way (it then
  // says "Unknown error"), and which the picture writers do not pass on.
  auto cancel = [&file, &fail](int err, const QString& fallback) {
    QString why = fallback;
    // The fallback stays when the file shows no error, that is when the writer itself refused;
    // otherwise errno is preferred, and Qt's own text when errno is 0.
    if (file.error() != QFileDevice::NoError)
      why = err ? QString::fromLocal8Bit(std::strerror(err)) : file.errorString();
    // Cancelling drops the temporary file, so the file already at path is left as it was.
    file.cancelWriting();
    return fail(why);
  };
  // Cleared so a leftover errno from earlier calls is not reported as this write's reason.
  errno = 0;
  if (!png.isEmpty()) {
    // A short write is no error yet; writing the rest brings out the reason.
    for (qsizetype done = 0; done < png.size();) {
      const qint64 n = file.write(png.constData() + done, png.size() - done);
      if (n <= 0) return cancel(errno, QStringLiteral("the file could not be written"));
      done += qsizetype(n);
    }
  } else {
    QImageWriter writer(&file, format);
    if (format == "jpg") writer.setQuality(90);
    // Qt's PNG writer takes the level as a quality: (100 - quality) * 9 / 91.
    if (format == "png") writer.setQuality(100 - (compression * 91 + 8) / 9);
    if (!writer.write(image)) return cancel(errno, writer.errorString());
  }
  // commit() flushes as well, but Qt 6.4 reports success when that last
  // flush fails, leaving a truncated file in place of the old one.
  errno = 0;
  if (!file.flush()) return cancel(errno, QStringLiteral("the file could not be written"));
  // Only commit replaces the target with the finished temporary file.
  if (!file.commit()) return fail(file.errorString());
  return true;
}

// The checks every save makes before it writes anything.
bool SaveTarget(const QString& path, int compression, QByteArray& format, QString* error) {
  auto fail = [&path, error](const QString& why) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
    return false;
  };
  format = DibSaveFormat(path);
  // The checks run in order (format, then level, then path), and the first failure is the one
  // reported. The level is checked even when the format is not PNG.
  if (format.isEmpty())
    return fail(QStringLiteral("unknown picture format \"%1\" (use .png, .bmp or .jpg)")
                    .arg(QFileInfo(path).suffix()));
  if (compression < kMinPngCompression || compression > kMaxPngCompression)
    return fail(QStringLiteral("the PNG compression must be from %1 to %2 (got %3)")
                    .arg(kMinPngCompression)
                    .arg(kMaxPngCompression)
                    .arg(compression));
  return CheckOutputPath(path, {}, error);
}

}  // namespace

bool SaveDibFile(const TDib& dib, const QString& path, QString* error, int compression) {
  QByteArray format;
  if (!SaveTarget(path, compression, format, error)) return false;
  // Deep pictures go through our own PNG encoder; the rest through Qt's writers.
  QByteArray png;
  QImage image;
  // Pictures of 24 and 32 bits become PNG bytes here; every other pairing of format and depth goes
  // through DibToQImage, and an empty picture there gives a null image and so the memory message.
  if (format == "png" && (DibBitCount(dib) == 24 || DibBitCount(dib) == 32)) {
    if (!EncodePng24(dib, compression, png)) {
      if (error) *error = QString::fromLatin1(msg::kNoMemoryFunction);
      return false;
    }
  } else {
    image = DibToQImage(dib);
    if (image.isNull()) {
      if (error) *error = QString::fromLatin1(msg::kNoMemoryFunction);
      return false;
    }
  }
  return WritePicture(path, format, compression, png, image, error);
}

bool SaveImageFile(const QImage& image, const QString& path, QString* error, int compression) {
  QByteArray format;
  if (!SaveTarget(path, compression, format, error)) return false;
  // An empty png forces Qt's writer, which takes the image as given, alpha included.
  return WritePicture(path, format, compression, QByteArray(), image, error);
}

void DibLineToBgr(const TDib& dib, int yFromTop, int count, uint8_t* out) {
  const uint8_t* in = DibLine(dib, yFromTop);
  const TRgbQuad* table = DibColors(dib);
  const int tableSize = DibTableSize(dib);
  auto indexed = [&](int x, unsigned index) {
    // TRgbQuad{} is all zero, so an index past the table gives a black pixel.
    const TRgbQuad q = int(index) < tableSize ? table[index] : TRgbQuad{};
    out[3 * x] = q.rgbBlue, out[3 * x + 1] = q.rgbGreen, out[3 * x + 2] = q.rgbRed;
  };
  switch (DibBitCount(dib)) {
    case 24:
      std::memcpy(out, in, std::size_t(count) * 3);
      break;
    case 32:
      // Only the first three of each four bytes are kept.
      for (int x = 0; x < count; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      break;
    case 8:
      for (int x = 0; x < count; ++x) indexed(x, in[x]);
      break;
    case 4:
      // Even x takes the high nibble: x = 3 reads the low nibble of byte 1.
      for (int x = 0; x < count; ++x) indexed(x, (x & 1) ? (in[x >> 1] & 0x0fu) : (in[x >> 1] >> 4u));
      break;
    case 1:
      // The leftmost pixel is the top bit: x = 10 reads bit 5 of byte 1.
      for (int x = 0; x < count; ++x) indexed(x, (in[x >> 3] >> (7 - (x & 7))) & 1u);
      break;
    default:
      std::memset(out, 0, std::size_t(count) * 3);
      break;
  }
}

TDib DibTo24(const TDib& dib) {
  if (!dib.Bits || !DibDepthValid(DibBitCount(dib))) return TDib{};
  const int w = DibWidth(dib), h = DibHeight(dib);
  TDib copy;
  newdib(copy, w, h, 24, nullptr, 0);
  if (!copy.Bits) return TDib{};
  // Each line is widened straight into the copy's own line, with no intermediate buffer.
  for (int y = 0; y < h; ++y) DibLineToBgr(dib, y, w, DibLine(copy, y));
  return copy;
}
