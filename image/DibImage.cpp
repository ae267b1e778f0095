#include "image/DibImage.h"

#include <cstring>

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include "image/Rastiq.h"

QImage DibToQImage(const TDib& dib) {
  if (!dib.Bits) return {};
  const int w = DibWidth(dib), h = DibHeight(dib), bits = DibBitCount(dib);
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
  if (dib.Bits && !CopyQImageIntoDib24(image, dib)) {
    deldib(dib);
    return TDib{};
  }
  return dib;
}

QByteArray DibSaveFormat(const QString& path) {
  QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  if (suffix == "jpeg") suffix = "jpg";
  return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

bool SaveDibFile(const TDib& dib, const QString& path, QString* error, int compression) {
  const QImage image = DibToQImage(dib);
  if (image.isNull()) {
    if (error) *error = QString::fromLatin1(msg::kNoMemoryFunction);
    return false;
  }
  return SaveImageFile(image, path, error, compression);
}

bool SaveImageFile(const QImage& image, const QString& path, QString* error, int compression) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QByteArray format = DibSaveFormat(path);
  if (format.isEmpty())
    return fail(QStringLiteral("cannot write %1: unknown picture format \"%2\" (use .png, .bmp or .jpg)")
                    .arg(path, QFileInfo(path).suffix()));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  QImageWriter writer(&file, format);
  if (format == "jpg") writer.setQuality(90);
  // Qt counts PNG compression in percent; zlib levels 0 .. 9 map onto it.
  if (format == "png" && compression >= 0) writer.setCompression((compression * 100 + 8) / 9);
  if (!writer.write(image)) {
    file.cancelWriting();
    return fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
  }
  if (!file.commit()) return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  return true;
}

void DibLineToBgr(const TDib& dib, int yFromTop, int count, uint8_t* out) {
  const uint8_t* in = DibLine(dib, yFromTop);
  const TRgbQuad* table = DibColors(dib);
  const int tableSize = DibTableSize(dib);
  auto indexed = [&](int x, unsigned index) {
    const TRgbQuad q = int(index) < tableSize ? table[index] : TRgbQuad{};
    out[3 * x] = q.rgbBlue, out[3 * x + 1] = q.rgbGreen, out[3 * x + 2] = q.rgbRed;
  };
  switch (DibBitCount(dib)) {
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
      break;
  }
}

TDib DibTo24(const TDib& dib) {
  if (!dib.Bits || !DibDepthValid(DibBitCount(dib))) return TDib{};
  const int w = DibWidth(dib), h = DibHeight(dib);
  TDib copy;
  newdib(copy, w, h, 24, nullptr, 0);
  if (!copy.Bits) return TDib{};
  for (int y = 0; y < h; ++y) DibLineToBgr(dib, y, w, DibLine(copy, y));
  return copy;
}
