#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "support/DibTestUtil.h"
#include "surface/Gallery.h"

namespace {

const QString kTinyGif = QStringLiteral(ZINTARA_TEST_DATA "/tiny.gif");  // 4 x 3 pixels

QString ShippedTextureDir() {
  return QDir::cleanPath(QStringLiteral(ZINTARA_TEST_DATA "/../../surface/textures"));
}

QStringList ShippedTextureFiles() {
  QStringList names =
      QDir(ShippedTextureDir()).entryList({QStringLiteral("tex*.gif")}, QDir::Files, QDir::Name);
  for (QString& name : names) name = QDir(ShippedTextureDir()).filePath(name);
  return names;
}

bool AllZero(const TDib& dib) {
  return std::all_of(dib.Bits, dib.Bits + dib.Info->biSizeImage, [](uint8_t b) { return b == 0; });
}

void ExpectBlank256(const TDib& dib) {
  ASSERT_TRUE(dib.Bits);
  EXPECT_EQ(DibWidth(dib), 256);
  EXPECT_EQ(DibHeight(dib), 256);
  EXPECT_EQ(DibBitCount(dib), 24);
  EXPECT_TRUE(AllZero(dib));
}

// A copy that is equal in every pixel but owns its own memory.
void ExpectIndependentCopy(const TDib& copy, const TDib& entry) {
  ASSERT_TRUE(copy.Bits);
  EXPECT_TRUE(SamePixels(copy, entry));
  EXPECT_NE(copy.Bits, entry.Bits);
  EXPECT_NE(copy.Info, entry.Info);
}

void ExpectFallback(const TDib& dib) {
  ASSERT_TRUE(dib.Bits);
  EXPECT_EQ(DibWidth(dib), 10);
  EXPECT_EQ(DibHeight(dib), 10);
  EXPECT_EQ(DibBitCount(dib), 24);
}

TDibOwner Open(const QString& path) {
  TDib d;
  OpenDib(d, path);
  return TDibOwner(d);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

TEST(Gallery, ProgramDirIsTheExecutablesFolderWithSeparator) {
  const QString dir = ProgramDir();
  ASSERT_TRUE(dir.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(dir).isDir());
  EXPECT_TRUE(QFileInfo::exists(dir + QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1)));
}

TEST(Gallery, NoFilesGivesTwoBlankEntriesAndIndependentStartTextures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int calls = 0;
  const std::vector<TDibOwner> textures = LoadTextureGallery(dir.path(), [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(textures.size(), 2u);
  ExpectBlank256(*textures[0]);
  ExpectBlank256(*textures[1]);
  EXPECT_NE(textures[0]->Bits, textures[1]->Bits);
}

TEST(Gallery, OneFileIsEntryZeroAndTheLettersTexture) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(kTinyGif, dir.filePath(QStringLiteral("tex01.gif"))));
  const std::vector<TDibOwner> textures = LoadTextureGallery(dir.path());
  ASSERT_EQ(textures.size(), 2u);
  const TDibOwner expected = Open(kTinyGif);
  ASSERT_TRUE(expected);
  EXPECT_TRUE(SamePixels(*textures[0], *expected));
  ExpectBlank256(*textures[1]);
}

// Only readable files named tex*.gif (any case) count; the callback runs for
// every matching name, folders and broken files included; three good files
// need no padding and the background gets the last of them.
TEST(Gallery, SkipsFoldersUnreadableFilesAndOtherNames) {
  QTemporaryDir dir;
  const QStringList shipped = ShippedTextureFiles();
  ASSERT_GE(shipped.size(), 2);
  const QDir d(dir.path());
  ASSERT_TRUE(QFile::copy(kTinyGif, d.filePath(QStringLiteral("tex01.gif"))));
  ASSERT_TRUE(QFile::copy(shipped[0], d.filePath(QStringLiteral("TEX02.GIF"))));
  WriteFile(d.filePath(QStringLiteral("texbad.gif")), "this is not a picture");
  WriteFile(d.filePath(QStringLiteral("texempty.gif")), QByteArray());
  ASSERT_TRUE(d.mkdir(QStringLiteral("texdir.gif")));
  ASSERT_TRUE(QFile::copy(kTinyGif, d.filePath(QStringLiteral("texdir.gif/tex04.gif"))));
  for (const char* other :
       {"mytex05.gif", "tex06.png", "tex07.gif.bak", "tex08gif", ".tex09.gif", "texture.jpg"})
    ASSERT_TRUE(QFile::copy(kTinyGif, d.filePath(QString::fromLatin1(other))));

  int calls = 0;
  const std::vector<TDibOwner> textures = LoadTextureGallery(dir.path(), [&] { ++calls; });
  EXPECT_EQ(calls, 5);  // tex01.gif, TEX02.GIF, texbad.gif, texempty.gif, texdir.gif
  ASSERT_EQ(textures.size(), 2u);
  std::vector<int> widths;
  for (const TDibOwner& t : textures) widths.push_back(DibWidth(*t));
  std::sort(widths.begin(), widths.end());
  EXPECT_EQ(widths[0], 4);
  EXPECT_EQ(widths[1], DibWidth(*Open(shipped[0])));
}

TEST(Gallery, BackgroundTextureIsTheLastOfSeveralEntries) {
  QTemporaryDir dir;
  const QStringList shipped = ShippedTextureFiles();
  ASSERT_GE(shipped.size(), 3);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(QFile::copy(shipped[i], dir.filePath(QStringLiteral("tex%1.gif").arg(i))));
  const std::vector<TDibOwner> textures = LoadTextureGallery(dir.path());
  ASSERT_EQ(textures.size(), 3u);  // no blank padding
  for (const TDibOwner& t : textures) EXPECT_EQ(DibBitCount(*t), 8);
}

TEST(Gallery, BetweenFilesRunsBeforeTheFileIsRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tex01.gif"));
  ASSERT_TRUE(QFile::copy(kTinyGif, path));
  // Whatever the window does meanwhile happens before the file is opened:
  // here it removes the file, so the gallery ends up blank.
  const std::vector<TDibOwner> textures = LoadTextureGallery(dir.path(), [&] { QFile::remove(path); });
  ASSERT_EQ(textures.size(), 2u);
  ExpectBlank256(*textures[0]);
  ExpectBlank256(*textures[1]);
}

TEST(Gallery, FailedCopyFallsBackToTenByTen) {
  QTemporaryDir dir;
  const std::vector<TDibOwner> textures = LoadTextureGallery(dir.path());
  const TDibOwner good(TextureCopy(*textures[0]));
  ExpectIndependentCopy(*good, *textures[0]);
  {
    // Room for a 10 x 10 picture (320 bytes), not for a 256 x 256 one.
    const TAllocationLimit limit(1000);
    const TDibOwner copy(TextureCopy(*textures[0]));
    ExpectFallback(*copy);
  }
  // An entry without a picture cannot be copied either.
  const TDibOwner fromEmpty(TextureCopy(TDib{}));
  ExpectFallback(*fromEmpty);
}

// The textures that ship with the program: enough of them, each a paletted
// tile of a sensible size, and the whole folder loads as a gallery.
TEST(ShippedTextures, LoadAsEightBitTiles) {
  const QStringList files = ShippedTextureFiles();
  ASSERT_GE(files.size(), 12);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const TDibOwner dib = Open(file);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(*dib), 8);
    EXPECT_GE(DibWidth(*dib), 64);
    EXPECT_LE(DibWidth(*dib), 256);
    EXPECT_GE(DibHeight(*dib), 64);
    EXPECT_LE(DibHeight(*dib), 256);
  }
  EXPECT_EQ(LoadTextureGallery(ShippedTextureDir()).size(), size_t(files.size()));
}

namespace {

int Luma(const TDib& dib, int x, int y) {
  const TRgbQuad c = DibColors(dib)[DibLine(dib, y)[x]];
  return (299 * c.rgbRed + 587 * c.rgbGreen + 114 * c.rgbBlue) / 1000;
}

// Mean brightness step between column x and column x + 1 (or rows), with the
// last one wrapping around to the first.
double MeanStep(const TDib& dib, int i, bool columns) {
  const int w = DibWidth(dib), h = DibHeight(dib);
  const int n = columns ? h : w;
  long sum = 0;
  for (int j = 0; j < n; ++j)
    sum += columns ? std::abs(Luma(dib, i, j) - Luma(dib, (i + 1) % w, j))
                   : std::abs(Luma(dib, j, i) - Luma(dib, j, (i + 1) % h));
  return double(sum) / n;
}

}  // namespace

// Tiled side by side, a texture shows no edge: the step across the wrap is no
// larger than the largest step between neighbouring lines inside the tile.
TEST(ShippedTextures, TileWithoutSeams) {
  for (const QString& file : ShippedTextureFiles()) {
    SCOPED_TRACE(file.toStdString());
    const TDibOwner dib = Open(file);
    ASSERT_TRUE(dib);
    ASSERT_EQ(DibBitCount(*dib), 8);
    for (const bool columns : {true, false}) {
      const int n = columns ? DibWidth(*dib) : DibHeight(*dib);
      double inner = 0;
      for (int i = 0; i + 1 < n; ++i) inner = std::max(inner, MeanStep(*dib, i, columns));
      EXPECT_LE(MeanStep(*dib, n - 1, columns), inner) << (columns ? "left/right edge" : "top/bottom edge");
    }
  }
}

TEST(Gallery, EntriesAreInNameOrderIgnoringCase) {
  QTemporaryDir dir;
  // Written in an order unlike the name order; the width tells them apart (the
  // loader reads pictures by their content, so PNG bytes serve here).
  const struct {
    const char* name;
    int width;
  } files[] = {{"tex_c.gif", 3}, {"TEX_A.GIF", 1}, {"tex_b.gif", 2}};
  for (const auto& f : files) {
    QImage img(f.width, 1, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath(QLatin1String(f.name)), "png"));
  }
  const auto gallery = LoadTextureGallery(dir.path());
  ASSERT_EQ(gallery.size(), 3u);
  EXPECT_EQ(DibWidth(*gallery[0]), 1);
  EXPECT_EQ(DibWidth(*gallery[1]), 2);
  EXPECT_EQ(DibWidth(*gallery[2]), 3);
}
