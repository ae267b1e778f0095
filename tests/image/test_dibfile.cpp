// Saving pictures: exact pixels at every PNG level, the old file kept whole
// when writing fails, the system's reason in the message, and no writing to
// anything but a regular file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "image/DibImage.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The picture as Qt reads it back, in the layout DibToQImage gives.
QImage ReadBack(const QString& path, QImage::Format format) { return QImage(path).convertToFormat(format); }

// In a child process: saves under a file-size limit, prints the error and
// exits 0 if the save reported success, 1 if it reported failure.
void SaveUnderSizeLimit(const TDib& dib, const QString& path, rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, SIG_IGN);
  QString error;
  const bool saved = SaveDibFile(dib, path, &error);
  std::fprintf(stderr, "%s\n", qPrintable(error));
  std::exit(saved ? 0 : 1);
}

}  // namespace

TEST(SaveDibFile, PngKeepsEveryPixelAtEveryLevel) {
  QTemporaryDir dir;
  const struct { int w, h, bits; } pictures[] = {{1, 1, 24}, {7, 5, 24}, {33, 17, 32}, {640, 300, 24}};
  for (const auto& p : pictures) {
    const TDibOwner dib = RandomDib(p.w, p.h, p.bits, unsigned(p.w * 31 + p.bits));
    const QImage want = DibToQImage(*dib);
    for (int level = kMinPngCompression; level <= kMaxPngCompression; ++level) {
      const QString path = dir.filePath(QStringLiteral("p%1.png").arg(level));
      QString error;
      ASSERT_TRUE(SaveDibFile(*dib, path, &error, level)) << error.toStdString();
      EXPECT_EQ(ReadBack(path, QImage::Format_RGB888), want) << p.w << "x" << p.h << " level " << level;
    }
  }
}

TEST(SaveDibFile, DefaultLevelPacksAndIndexedPicturesKeepTheirColours) {
  QTemporaryDir dir;
  const TDibOwner flat = SolidDib24(300, 200, 10, 20, 30);
  const QString stored = dir.filePath(QStringLiteral("stored.png"));
  const QString packed = dir.filePath(QStringLiteral("packed.png"));
  ASSERT_TRUE(SaveDibFile(*flat, stored, nullptr, 0));
  ASSERT_TRUE(SaveDibFile(*flat, packed, nullptr));
  EXPECT_LT(QFile(packed).size() * 50, QFile(stored).size());
  const QImage back(packed);
  EXPECT_EQ(back.dotsPerMeterX(), 3780) << "the resolution Qt's writer gave";
  EXPECT_EQ(back.pixel(299, 199), qRgb(30, 20, 10));

  const TDibOwner indexed = RandomDib(13, 4, 8, 7);
  for (int level : {0, 4, 9}) {
    const QString path = dir.filePath(QStringLiteral("i%1.png").arg(level));
    ASSERT_TRUE(SaveDibFile(*indexed, path, nullptr, level));
    EXPECT_EQ(ReadBack(path, QImage::Format_RGB888),
              DibToQImage(*indexed).convertToFormat(QImage::Format_RGB888));
  }
}

TEST(SaveDibFile, RefusesBadLevelsAndOutputsThatAreNoRegularFiles) {
  QTemporaryDir dir;
  const TDibOwner dib = SolidDib24(4, 4, 0, 0, 0);
  QString error;
  EXPECT_FALSE(SaveDibFile(*dib, dir.filePath(QStringLiteral("a.png")), &error, 10));
  EXPECT_TRUE(error.contains(QStringLiteral("the PNG compression must be from 0 to 9 (got 10)")));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.png"))));

  const QString device = dir.filePath(QStringLiteral("device.png"));
  QFile::link(QStringLiteral("/dev/null"), device);
  EXPECT_FALSE(SaveDibFile(*dib, device, &error));
  EXPECT_EQ(error, QStringLiteral("cannot write %1: it is a device, not a file").arg(device));
  const QString fifo = dir.filePath(QStringLiteral("fifo.bmp"));
  ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
  EXPECT_FALSE(SaveDibFile(*dib, fifo, &error));
  EXPECT_EQ(error, QStringLiteral("cannot write %1: it is a named pipe, not a file").arg(fifo));
}

// Under a file-size limit every write past 3000 bytes fails (SIGXFSZ ignored,
// as a shell's "ulimit -f" leaves it). The save must fail with the system's
// reason and leave the old file as it was, in every format.
TEST(SaveDibFile, AFailedWriteIsToldAndKeepsTheOldFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  const TDibOwner dib = RandomDib24(200, 100, 3);
  for (const char* name : {"keep.png", "keep.bmp", "keep.jpg"}) {
    const QString path = dir.filePath(QLatin1String(name));
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("old bytes");
    }
    EXPECT_EXIT(SaveUnderSizeLimit(*dib, path, 3000), ::testing::ExitedWithCode(1),
                "cannot write .*keep\\.[a-z]+: File too large")
        << name;
    EXPECT_EQ(ReadAll(path), QByteArray("old bytes")) << name;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
    QFile::remove(path);
  }
}
