/*
 * Tests the picture loader and pixel helpers: OpenDib and OpenDibFromMemory decode files into TDib
 * records, GetDIBOpenFilter lists the readable formats, getpixel and setpixel address each bit
 * depth, and the halftone functions reduce pictures to 8 bits. Test pictures are drawn with
 * QImage, encoded through a QBuffer, written to a temporary folder and opened again, and a
 * TDibOwner frees each record's bits at the end. DibLine and PixelAt count lines from the top,
 * while getpixel and setpixel use memory rows, where row 0 is the bottom line. Two tests run
 * OpenDib in a child process under an address-space limit.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "image/Rastiq.h"
#include "support/DibTestUtil.h"

namespace {

// ZINTARA_TEST_DATA is a string literal, joined to "/" by literal concatenation.
QString DataFile(const char* name) { return QStringLiteral(ZINTARA_TEST_DATA "/") + QLatin1String(name); }

// A quality of -1 leaves the writer at its default.
QByteArray Encode(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format, quality);
  return bytes;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// Channels rise by 40 per step, so pixel (4, 2) is red 160, green 80 and blue 100. qRgb keeps only
// the low byte of each channel, so wider patterns wrap.
QImage Pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 40, y * 40, 100));
  return img;
}

// Bitwise CRC-32, the checksum a PNG chunk carries. The mask 0u - (c & 1u) is all ones when the
// low bit is set, so the polynomial is folded in without a branch.
uint32_t Crc32(const QByteArray& data) {
  uint32_t c = 0xffffffffu;
  for (char ch : data) {
    c ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

// A PNG whose header claims the given size, with valid checksums and no data.
QByteArray PngHeaderOnly(uint32_t w, uint32_t h) {
  QByteArray ihdr("IHDR");
  auto be32 = [](QByteArray& a, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) a.append(char((v >> s) & 0xff));
  };
  be32(ihdr, w);
  be32(ihdr, h);
  // The five one-byte header fields after width and height, making up the 13 data bytes announced
  // before the chunk type.
  ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  be32(png, 13);
  png.append(ihdr);
  // The checksum covers the type and the data but not the length, so it is taken over ihdr alone.
  // No image data follows the header.
  be32(png, Crc32(ihdr));
  return png;
}

// A GIF whose screen and frame claim w x h.
QByteArray GifHeaderOnly(uint16_t w, uint16_t h) {
  QByteArray g("GIF89a");
  auto le16 = [&g](uint16_t v) { g.append(char(v & 0xff)).append(char(v >> 8)); };
  le16(w), le16(h);
  g.append(char(0x80)).append(char(0)).append(char(0));  // 2-entry global table
  g.append(QByteArray(6, '\0'));
  g.append(',');
  le16(0), le16(0), le16(w), le16(h);
  g.append(char(0)).append(char(2));  // no local table, LZW code size 2
  // One data sub-block of two bytes, the block terminator and the ';' trailer. The data covers
  // only a few pixels of the claimed frame.
  g.append(char(2)).append(char(0x44)).append(char(0x01)).append(char(0)).append(';');
  return g;
}

}  // namespace

TEST(OpenDib, GalleryGifStaysEightBitWithItsColours) {
  TDib d;
  // This junk pointer must be overwritten, never freed or read.
  d.Bits = reinterpret_cast<uint8_t*>(1);  // the caller does not clear the record first
  OpenDib(d, DataFile("tiny.gif"));
  TDibOwner owner(d);
  ASSERT_TRUE(owner);
  EXPECT_EQ(DibWidth(d), 4);
  EXPECT_EQ(DibHeight(d), 3);
  EXPECT_EQ(DibBitCount(d), 8);
  auto colourAt = [&](int x, int yFromTop) {
    // The byte on the line is an index into the colour table.
    const TRgbQuad q = DibColors(d)[DibLine(d, yFromTop)[x]];
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  EXPECT_EQ(colourAt(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(colourAt(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(colourAt(3, 2), qRgb(0, 255, 0));
}

TEST(OpenDib, DeepFormatsBecome24BitBottomUp) {
  QTemporaryDir dir;
  for (const char* fmt : {"png", "bmp"}) {
    const QString path = WriteFile(dir, QStringLiteral("p.") + fmt, Encode(Pattern(5, 3), fmt));
    TDib d;
    OpenDib(d, path);
    TDibOwner owner(d);
    ASSERT_TRUE(owner) << fmt;
    EXPECT_EQ(DibBitCount(d), 24) << fmt;
    const uint8_t* p = PixelAt(d, 4, 2);  // x 4, line 2 from the top
    EXPECT_EQ(p[0], 100) << fmt;          // blue
    EXPECT_EQ(p[1], 80) << fmt;           // green
    EXPECT_EQ(p[2], 160) << fmt;          // red
    EXPECT_EQ(d.Bits + 3 * 4, p) << "line 2 of 3 from the top is memory row 0";
  }
}

// JPEG is lossy, so only the size and depth are checked.
TEST(OpenDib, JpegOpensAtItsSize) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QStringLiteral("p.jpg"), Encode(Pattern(17, 9), "jpg"));
  TDib d;
  OpenDib(d, path);
  TDibOwner owner(d);
  ASSERT_TRUE(owner);
  EXPECT_EQ(DibWidth(d), 17);
  EXPECT_EQ(DibHeight(d), 9);
  EXPECT_EQ(DibBitCount(d), 24);
}

TEST(OpenDib, PalettePngStaysIndexedAndTwoColoursGiveOneBit) {
  QTemporaryDir dir;
  QImage pal(3, 2, QImage::Format_Indexed8);
  pal.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)});
  pal.fill(1);
  pal.setPixel(2, 1, 2);
  TDib d;
  OpenDib(d, WriteFile(dir, QStringLiteral("pal.png"), Encode(pal, "png")));
  TDibOwner owner(d);
  ASSERT_TRUE(owner);
  EXPECT_EQ(DibBitCount(d), 8);
  // Pixel (2, 1) holds index 2, whose red is 70.
  EXPECT_EQ(DibColors(d)[DibLine(d, 1)[2]].rgbRed, 70);

  QImage mono(10, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  mono.fill(0);
  mono.setPixel(9, 0, 1);
  TDib m;
  // Two colours are written as a 1-bit BMP, and it must open at 1 bit.
  OpenDib(m, WriteFile(dir, QStringLiteral("mono.bmp"), Encode(mono, "bmp")));
  TDibOwner monoOwner(m);
  ASSERT_TRUE(monoOwner);
  ASSERT_EQ(DibBitCount(m), 1);
  const TRgbQuad on = DibColors(m)[getpixel(m, 9, 1)];  // memory row 1 is the top line
  const TRgbQuad off = DibColors(m)[getpixel(m, 8, 1)];
  EXPECT_EQ(on.rgbRed, 0);
  EXPECT_EQ(off.rgbRed, 255);
}

TEST(OpenDib, TransparencyIsLaidOverWhite) {
  QTemporaryDir dir;
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(0, 0, 0, 0));
  img.setPixel(1, 0, qRgba(200, 0, 0, 128));
  TDib d;
  OpenDib(d, WriteFile(dir, QStringLiteral("a.png"), Encode(img, "png")));
  TDibOwner owner(d);
  ASSERT_TRUE(owner);
  ASSERT_EQ(DibBitCount(d), 24);
  EXPECT_EQ(PixelAt(d, 0, 0)[2], 255);
  // Worked: (200*128 + 255*127 + 127) / 255 = 58112 / 255 = 227 for red and (32385 + 127) / 255 =
  // 127 for green. Alpha 0 gives full white.
  EXPECT_EQ(PixelAt(d, 1, 0)[2], (200 * 128 + 255 * 127 + 127) / 255);
  EXPECT_EQ(PixelAt(d, 1, 0)[1], (255 * 127 + 127) / 255);
}

TEST(OpenDib, PictureUnderAWrongExtensionOpensByItsContent) {
  QTemporaryDir dir;
  TDib d;
  // The content decides the reader, not the .gif suffix.
  OpenDib(d, WriteFile(dir, QStringLiteral("really-a-png.gif"), Encode(Pattern(3, 3), "png")));
  TDibOwner owner(d);
  EXPECT_TRUE(owner);
}

TEST(OpenDib, BadFilesFailCleanly) {
  QTemporaryDir dir;
  const QByteArray png = Encode(Pattern(40, 40), "png");
  const QByteArray jpg = Encode(Pattern(40, 40), "jpg");
  QFile gifFile(DataFile("tiny.gif"));
  gifFile.open(QIODevice::ReadOnly);
  const QByteArray gif = gifFile.readAll();
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      {"empty.png", QByteArray()},
      {"truncated.png", png.left(png.size() / 3)},
      {"truncated.jpg", jpg.left(40)},
      {"truncated.gif", gif.left(20)},
      {"text.gif", QByteArray("this is not a picture at all\n")},
      {"text.jpg", QByteArray("GIF89a but not really")},
      {"huge.png", PngHeaderOnly(60000, 60000)},
      {"huge.gif", GifHeaderOnly(60000, 60000)},
  };
  for (const auto& f : files) {
    TDib d;
    QString reason;
    // Whenever Bits stays null, the reason must be filled in.
    OpenDib(d, WriteFile(dir, QLatin1String(f.name), f.bytes), 0, nullptr, &reason);
    EXPECT_EQ(d.Bits, nullptr) << f.name;
    EXPECT_FALSE(reason.isEmpty()) << f.name;
    // deldib is called even though Bits is null.
    deldib(d);
  }
  TDib missing;
  OpenDib(missing, dir.filePath(QStringLiteral("nothing-here.gif")));
  EXPECT_EQ(missing.Bits, nullptr);
  TDib folder;
  OpenDib(folder, dir.path());
  EXPECT_EQ(folder.Bits, nullptr);
}

TEST(GetDIBOpenFilter, ListsExactlyWhatTheReadersRead) {
  const QString filter = GetDIBOpenFilter();
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Descriptions and pattern lists alternate between '|' marks, so the parts come in pairs.
  // parts[1], the first list, must hold every readable extension in the reader's order.
  ASSERT_EQ(parts.size() % 2, 0);
  QStringList listed = parts[1].split(QLatin1Char(';'));
  QStringList expected;
  for (const QByteArray& f : QImageReader::supportedImageFormats())
    expected << QStringLiteral("*.") + QString::fromLatin1(f).toLower();
  EXPECT_EQ(listed, expected);
  for (const char* must : {"*.gif", "*.jpg", "*.jpeg", "*.png", "*.bmp"})
    EXPECT_TRUE(listed.contains(must)) << must;
  // The '|' form is turned into Qt's "Description (patterns);;..." form.
  const QString qt = DibOpenFilterForQt(filter);
  EXPECT_TRUE(qt.startsWith(QStringLiteral("All pictures (*.")));
  EXPECT_TRUE(qt.contains(QStringLiteral(";;GIF pictures (*.gif)")));
}

TEST(Pixels, GetAndSetEveryDepthInMemoryRowOrder) {
  const struct {
    int bits;
    uint32_t value;
  } cases[] = {{1, 1}, {4, 0xa}, {8, 0xc3}, {24, 0x123456}, {32, 0x89abcdef}};
  for (const auto& c : cases) {
    TDib d;
    newdib(d, 9, 3, c.bits, nullptr, 0);
    TDibOwner owner(d);
    setpixel(d, 5, 1, c.value);
    EXPECT_EQ(getpixel(d, 5, 1), c.value) << c.bits;
    EXPECT_EQ(getpixel(d, 4, 1), 0u) << c.bits;
    EXPECT_EQ(getpixel(d, 6, 1), 0u) << c.bits;
    EXPECT_EQ(getpixel(d, 5, 0), 0u) << c.bits;
    // Out-of-range reads return 0 and out-of-range writes are dropped.
    EXPECT_EQ(getpixel(d, 99, 1), 0u) << "outside reads 0";
    setpixel(d, -1, 0, c.value);  // outside writes nothing
  }
  TDib d4;
  newdib(d4, 2, 1, 4, nullptr, 0);
  TDibOwner o4(d4);
  setpixel(d4, 0, 0, 0x3);
  setpixel(d4, 1, 0, 0xc);
  // 0x3 in column 0 takes the high nibble and 0xc in column 1 the low one, giving 0x3c.
  EXPECT_EQ(d4.Bits[0], 0x3c) << "even column in the high nibble";
  TDib d1;
  newdib(d1, 8, 1, 1, nullptr, 0);
  TDibOwner o1(d1);
  setpixel(d1, 0, 0, 1);
  EXPECT_EQ(d1.Bits[0], 0x80) << "first pixel in the high bit";
  TDib d24;
  newdib(d24, 1, 1, 24, nullptr, 0);
  TDibOwner o24(d24);
  setpixel(d24, 0, 0, 0x030201);
  // The value 0x030201 is stored from its low byte up: blue 1, green 2, red 3.
  EXPECT_EQ(d24.Bits[0], 1) << "blue first";
  EXPECT_EQ(d24.Bits[2], 3);
}

TEST(Halftone, GivesEightBitCubePicturesThatKeepFlatPrimariesExact) {
  TDibOwner src = SolidDib24(10, 6, 255, 0, 0);  // pure blue
  TDib h;
  DIBHalftoneDIB(h, *src);
  TDibOwner owner(h);
  ASSERT_TRUE(owner);
  EXPECT_EQ(DibBitCount(h), 8);
  EXPECT_EQ(DibWidth(h), 10);
  for (int x = 0; x < 10; ++x) {
    // A flat primary leaves no dithering error to spread, so every pixel's palette entry must be
    // the exact colour.
    const TRgbQuad q = DibColors(h)[getpixel(h, x, 2)];
    EXPECT_EQ(q.rgbBlue, 255);
    EXPECT_EQ(q.rgbRed, 0);
  }
  TDib s;
  // The XY form also scales to the given width and height.
  DIBHalftoneDIBXY(s, *src, 3, 2);
  TDibOwner scaled(s);
  EXPECT_EQ(DibWidth(s), 3);
  EXPECT_EQ(DibHeight(s), 2);
}

TEST(Halftone, MidGreyDithersToAMixThatAveragesItsValue) {
  TDibOwner src = SolidDib24(16, 16, 128, 128, 128);
  TDib h;
  DIBHalftoneDIB(h, *src);
  TDibOwner owner(h);
  long sum = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) sum += DibColors(h)[getpixel(h, x, y)].rgbGreen;
  // The green of the chosen palette entries, averaged over all 256 pixels, must land within 4 of
  // 128.
  EXPECT_NEAR(double(sum) / 256, 128.0, 4.0);
}

TEST(Halftone, IsAlwaysDrawable) {
  TDib h;
  // An empty record and an enormous target must both still give a picture with bits.
  DIBHalftoneDIB(h, TDib{});
  TDibOwner a(h);
  EXPECT_TRUE(a);
  TDibOwner src = SolidDib24(2, 2, 0, 0, 0);
  TDib big;
  DIBHalftoneDIBXY(big, *src, 60000, 60000);
  TDibOwner b(big);
  EXPECT_TRUE(b);
}

TEST(OpenDib, OnlyRegularFilesAreReadAndTheReasonIsTold) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("tex-fifo.gif"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString loop = dir.filePath(QStringLiteral("loop.png"));
  // A link to itself is the shortest loop.
  QFile::link(loop, loop);
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {fifo, "it is a named pipe, not a file"},  // must not wait for a writer
      {QStringLiteral("/dev/zero"), "it is a device, not a file"},
      {dir.path(), "it is a folder, not a file"},
      {loop, "it is a loop of symbolic links (Too many levels of symbolic links)"},
      {dir.filePath(QStringLiteral("none.gif")), "No such file or directory"},
  };
  for (const auto& c : cases) {
    TDib d;
    QString reason;
    OpenDib(d, c.path, 0, nullptr, &reason);
    EXPECT_EQ(d.Bits, nullptr) << c.path.toStdString();
    EXPECT_EQ(reason.toStdString(), c.reason);
  }
}

namespace {

// The conversion OpenDib made before it worked in bands: the whole picture
// to ARGB32, laid over white, then to 24 bits.
TDibOwner Reference24(const QByteArray& file) {
  QBuffer buf;
  buf.setData(file);
  buf.open(QIODevice::ReadOnly);
  const QImage img = QImageReader(&buf).read();
  QImage rgb = img.convertToFormat(QImage::Format_ARGB32);
  TDib d;
  newdib(d, rgb.width(), rgb.height(), 24, nullptr, 0);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      QRgb c = rgb.pixel(x, y);
      // Only pictures with an alpha channel are blended: a value mixed over white, rounded to
      // nearest.
      if (img.hasAlphaChannel() && qAlpha(c) != 255) {
        const int a = qAlpha(c);
        auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
        c = qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
      }
      uint8_t* p = PixelAt(d, x, y);
      p[0] = uint8_t(qBlue(c)), p[1] = uint8_t(qGreen(c)), p[2] = uint8_t(qRed(c));
    }
  return TDibOwner(d);
}

}  // namespace

// Deep pictures are converted a band of rows at a time; the bytes must be
// those of converting the whole picture at once, for every decoded format,
// across band boundaries (a 1200-pixel-wide picture has bands of 873 rows).
TEST(OpenDib, BandsGiveTheBytesOfAWholeConversion) {
  std::mt19937 rng(5);
  const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Grayscale16,
                                    QImage::Format_RGBA64,     QImage::Format_ARGB32,
                                    QImage::Format_RGB32,      QImage::Format_RGBX64};
  for (const QImage::Format format : formats) {
    QImage img(1200, 900, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      // Random 32-bit words, so alpha is random as well and blending is exercised.
      for (int x = 0; x < img.width(); ++x) line[x] = rng();
    }
    // Stored (quality 100): random pixels do not pack anyway.
    const QByteArray png = Encode(img.convertToFormat(format), "png", 100);
    TDib d;
    OpenDibFromMemory(d, png);
    TDibOwner owner(d);
    ASSERT_TRUE(owner) << format;
    EXPECT_TRUE(SamePixels(d, *Reference24(png))) << format;
  }
}

// GIF colours are re-indexed in the order they first appear, which is what
// the colour tables of saved designs' textures were built with.
TEST(OpenDib, GifColoursAreIndexedInTheOrderTheyAppear) {
  const QDir textures(QStringLiteral(ZINTARA_TEST_DATA "/../../surface/textures"));
  const QStringList names = textures.entryList({QStringLiteral("tex*.gif")});
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    QFile f(textures.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray gif = f.readAll();
    TDib d;
    OpenDibFromMemory(d, gif);
    TDibOwner owner(d);
    ASSERT_TRUE(owner) << name.toStdString();
    ASSERT_EQ(DibBitCount(d), 8) << name.toStdString();
    const TDibOwner deep = Reference24(gif);
    std::vector<QRgb> order;
    bool same = true;
    for (int y = 0; y < DibHeight(d) && same; ++y)
      for (int x = 0; x < DibWidth(d) && same; ++x) {
        const uint8_t* p = PixelAt(*deep, x, y);
        const QRgb c = qRgb(p[2], p[1], p[0]);
        // A colour seen for the first time gets the next index, so a colour's expected index is
        // its place in order of first appearance, scanning from the top line.
        auto at = std::find(order.begin(), order.end(), c);
        if (at == order.end()) at = order.insert(order.end(), c);
        const int index = int(at - order.begin());
        const TRgbQuad q = DibColors(d)[index];
        // Both the stored index and the palette entry it names must match.
        same = DibLine(d, y)[x] == index && qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue) == c;
      }
    EXPECT_TRUE(same) << name.toStdString();
  }
}

// The address-space limits below clash with a sanitizer's own shadow memory.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZINTARA_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZINTARA_SANITIZED 1
#endif
#ifndef ZINTARA_SANITIZED
#define ZINTARA_NO_ASAN 1
#endif

namespace {

// Virtual memory of this process in bytes, from /proc.
[[maybe_unused]] std::size_t VirtualBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  status.open(QIODevice::ReadOnly);
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:"))
      return std::size_t(line.mid(7).trimmed().split(' ').front().toULongLong()) << 10;
  return 0;
}

// In a child process: opens the picture with the address space capped at
// cap bytes, prints OpenDib's reason and exits with `opened` or `failed`.
[[maybe_unused]] void OpenUnderCap(const QString& path, rlim_t cap, int opened, int failed) {
  // Soft and hard limits are both set, so the child cannot raise them again.
  const rlimit limit{cap, cap};
  ::setrlimit(RLIMIT_AS, &limit);
  TDib d;
  QString reason;
  OpenDib(d, path, 0, nullptr, &reason);
  std::fprintf(stderr, "%s\n", qPrintable(reason));
  // The exit code carries the outcome to the parent, and the reason on stderr lets EXPECT_EXIT
  // match its text.
  std::exit(d.Bits ? opened : failed);
}

}  // namespace

// An 8000 x 8000 grey PNG is a few hundred kilobytes; decoded it is 64 MB of
// grey and 192 MB as the 24-bit picture. Opening it must not also hold it in
// 32 bits (256 MB more): it has to open within 400 MB.
TEST(OpenDib, DeepPicturesOpenWithoutAWhole32BitCopy) {
#ifndef ZINTARA_NO_ASAN
  // ZINTARA_NO_ASAN is defined only without a sanitizer, so this branch is the sanitized build.
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit allows";
#else
  // The threadsafe style runs the test binary again for the child instead of forking a process
  // that may hold other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("grey.png"));
  {
    QImage grey(8000, 8000, QImage::Format_Grayscale8);
    // Each row is a single grey level, y & 0xff, so the file compresses to a small size.
    for (int y = 0; y < grey.height(); ++y) std::memset(grey.scanLine(y), y & 0xff, size_t(grey.width()));
    ASSERT_TRUE(grey.save(path, "png", 80));
  }
  // At most 400 MB to spare; exits 0 if it opened.
  EXPECT_EXIT(OpenUnderCap(path, rlim_t(VirtualBytes() + (std::size_t(400) << 20)), 0, 1),
              ::testing::ExitedWithCode(0), "");
#endif
}

// Found by fuzzing: a 325-byte ICNS file whose table of contents makes Qt's
// reader ask for 4 GB. Where that memory is not to be had, Qt throws; the
// program used to die of it.
TEST(OpenDib, AReaderThatRunsOutOfMemoryIsAFailure) {
  const QString path = DataFile("icns-claims-4gb.icns");
#ifndef ZINTARA_NO_ASAN
  // With a sanitizer no cap is set, and only the failed open is checked.
  TDib d;
  QString reason;
  OpenDib(d, path, 0, nullptr, &reason);
  EXPECT_EQ(d.Bits, nullptr);
  deldib(d);
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With 3 GB of address space, exits 0 if OpenDib came back failing.
  EXPECT_EXIT(OpenUnderCap(path, rlim_t(3) << 30, 2, 0), ::testing::ExitedWithCode(0), "not enough memory");
#endif
}
