// Writes the seeds of the picture fuzzer: small valid pictures in every format
// Qt writes here, and damaged ones made from them (truncated, bytes flipped,
// headers that claim huge or negative sizes). Run once from the repository
// root; the files it writes are kept in fuzz/corpus/fuzz_opendib/.
//   build-fuzz/fuzz/fuzz_make_picture_seeds fuzz/corpus/fuzz_opendib tests/data/tiny.gif
#include <algorithm>
#include <cstdio>
#include <tuple>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

namespace {

// Set once in main before any Save call; every seed file goes into this folder.
QDir g_out;

void Save(const QString& name, const QByteArray& bytes) {
  QFile f(g_out.filePath(name));
  // A file that cannot be opened is skipped without any message.
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

uint32_t Crc32(const char* p, qsizetype n) {
  uint32_t c = 0xffffffffu;
  for (qsizetype i = 0; i < n; ++i) {
    c ^= uint8_t(p[i]);
    // Table-free CRC-32, one bit at a time: 0u - (c & 1u) is all ones when the low bit is set and
    // 0 otherwise, so the constant is applied only then.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

// Big-endian, as PNG stores its fields; the two below write little-endian, as BMP and GIF do.
void PutBe32(QByteArray& a, qsizetype at, uint32_t v) {
  for (int k = 0; k < 4; ++k) a[at + k] = char(v >> (24 - 8 * k));
}
void PutLe16(QByteArray& a, qsizetype at, uint16_t v) { a[at] = char(v), a[at + 1] = char(v >> 8); }
void PutLe32(QByteArray& a, qsizetype at, uint32_t v) {
  for (int k = 0; k < 4; ++k) a[at + k] = char(v >> (8 * k));
}

// Headers that lie about the size, each format where its fields are known.
void Liars(const QString& stem, const QByteArray& bytes, const QByteArray& format) {
  // Each variant patches its own copy of the bytes and saves it as stem-what.format, e.g.
  // "rgb-huge.png".
  auto variant = [&](const char* what, auto patch) {
    QByteArray b = bytes;
    if (patch(b)) Save(QStringLiteral("%1-%2.%3").arg(stem, QLatin1String(what), QLatin1String(format)), b);
  };
  // More than 33 bytes guarantees that the header fields and the CRC at 29 to 32 exist.
  if (format == "png" && bytes.size() > 33) {
    for (const auto& [what, w, h] : {std::tuple{"huge", 60000u, 60000u},
                                     {"wide", 0x7fffffffu, 1u},
                                     {"zero", 0u, 5u},
                                     {"tall", 3u, 40000u}})
      variant(what, [&, w = w, h = h](QByteArray& b) {
        PutBe32(b, 16, w), PutBe32(b, 20, h);
        // The first chunk's type and its 13 data bytes start at 12; rewriting their CRC keeps the
        // chunk valid, so a reader reaches the size check instead of stopping at a checksum error.
        PutBe32(b, 29, Crc32(b.constData() + 12, 17));
        return true;
      });
  }
  if (format == "bmp" && bytes.size() > 26) {
    // Width at 18 and height at 22; a negative height makes the rows top-down, offset 10 points at
    // the pixel data, and 3 at 28 is a bit count BMP does not define.
    variant("huge", [](QByteArray& b) { return PutLe32(b, 18, 40000), PutLe32(b, 22, 40000), true; });
    variant("negative",
            [](QByteArray& b) { return PutLe32(b, 18, uint32_t(-7)), PutLe32(b, 22, uint32_t(-5)), true; });
    variant("topdown", [](QByteArray& b) { return PutLe32(b, 22, uint32_t(-5)), true; });
    variant("offset", [](QByteArray& b) { return PutLe32(b, 10, 0x7ffffff0u), true; });
    variant("depth", [](QByteArray& b) { return PutLe16(b, 28, 3), true; });
  }
  if (format == "jpg") {
    // After the marker come two length bytes and one precision byte, so height and width sit at
    // sof + 5 to sof + 8.
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof > 0 && sof + 9 < bytes.size())
      variant("huge", [sof](QByteArray& b) {
        b[sof + 5] = char(0xff), b[sof + 6] = char(0xf0), b[sof + 7] = char(0xff), b[sof + 8] = char(0xf0);
        return true;
      });
  }
  if (format == "gif" && bytes.size() > 10) {
    // The logical screen size is held at bytes 6 and 8.
    variant("huge", [](QByteArray& b) { return PutLe16(b, 6, 60000), PutLe16(b, 8, 60000), true; });
    // The first ',' byte is taken as the frame's separator; its left edge lies at +1, its width at
    // +5 and its height at +7.
    const qsizetype frame = bytes.indexOf(',');
    if (frame > 0 && frame + 9 < bytes.size())
      variant("frame", [frame](QByteArray& b) {
        PutLe16(b, frame + 1, 65000), PutLe16(b, frame + 5, 65000), PutLe16(b, frame + 7, 65000);
        return true;
      });
  }
}

void Damaged(const QString& stem, const QByteArray& bytes, const QByteArray& format) {
  const QString ext = QString::fromLatin1(format);
  // Every picture yields the intact file, its first half, its first 24 bytes and a flipped copy,
  // and then the size liars.
  Save(QStringLiteral("%1.%2").arg(stem, ext), bytes);
  Save(QStringLiteral("%1-half.%2").arg(stem, ext), bytes.left(bytes.size() / 2));
  Save(QStringLiteral("%1-head.%2").arg(stem, ext), bytes.left(std::min<qsizetype>(bytes.size(), 24)));
  QByteArray flipped = bytes;
  // A 120-byte file has bytes 7, 60 and 113 changed.
  for (qsizetype i = 7; i < flipped.size(); i += 53) flipped[i] = char(flipped[i] ^ 0x5a);
  Save(QStringLiteral("%1-flipped.%2").arg(stem, ext), flipped);
  Liars(stem, bytes, format);
}

QImage Pattern(int w, int h, QImage::Format format) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgba(x * 37, y * 53, (x ^ y) * 29, 64 + 32 * ((x + y) % 6)));
  return img.convertToFormat(format);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application loads the picture plugins; the offscreen platform lets it run without a
  // display.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [GIF...]\n", argv[0]);
    return 2;
  }
  // mkpath also creates the missing parent folders.
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  g_out = QDir(QString::fromLocal8Bit(argv[1]));
  const struct {
    const char* stem;
    QImage image;
  } pictures[] = {
      {"rgb", Pattern(7, 5, QImage::Format_RGB32)},        {"alpha", Pattern(6, 4, QImage::Format_ARGB32)},
      {"indexed", Pattern(9, 3, QImage::Format_Indexed8)}, {"mono", Pattern(10, 2, QImage::Format_Mono)},
      {"grey", Pattern(5, 5, QImage::Format_Grayscale8)},
  };
  for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
    if (format == "jpeg" || format == "tiff" || format == "cur") continue;  // same as jpg, tif, ico
    for (const auto& p : pictures) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // A writer that cannot take this picture's format skips only this pairing.
      if (!QImageWriter(&buffer, format).write(p.image)) continue;
      Damaged(QString::fromLatin1(p.stem), bytes, format);
    }
  }
  for (int i = 2; i < argc; ++i) {
    QFile f(QString::fromLocal8Bit(argv[i]));
    // Every extra file is damaged as a gif whatever it holds, named after its base name.
    if (f.open(QIODevice::ReadOnly)) Damaged(QFileInfo(f).completeBaseName(), f.readAll(), "gif");
  }
  return 0;
}
