// Renders the program's own pictures at build time:
//   artgen <texture folder> <output folder> [--sheet <png>]
// writes every picture under the output folder at its resource path (":/art/x.png"
// becomes <output>/art/x.png) and zintara_art.qrc listing them, for rcc. With
// --sheet, also one overview PNG of all pictures for looking at them, and the
// time taken.
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

#include "Art.h"

namespace {

// A build step says nothing unless it fails: Qt's notes about the desktop
// environment (no runtime folder) would only clutter the build log.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "artgen: %s\n", qPrintable(text));
}

int Fail(const QString& text) {
  std::fprintf(stderr, "artgen: %s\n", qPrintable(text));
  return 1;
}

// ":/art/x.png" -> "art/x.png"
QString RelativePath(const QString& resource) { return resource.mid(2); }

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray Qrc(const std::vector<artgen::TArtPicture>& art) {
  QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const artgen::TArtPicture& a : art)
    qrc += "  <file>" + RelativePath(a.resource).toUtf8() + "</file>\n";
  qrc += "</qresource>\n</RCC>\n";
  return qrc;
}

// All pictures on one page: the large ones at their own size, the small ones
// doubled, each gallery on a row of its own, over a checkerboard so that
// transparency shows.
QImage ContactSheet(const std::vector<artgen::TArtPicture>& art) {
  const int pad = 12, width = 1400;
  QImage sheet(width, 1500, QImage::Format_RGB32);
  QPainter p(&sheet);
  for (int y = 0; y < sheet.height(); y += 8)
    for (int x = 0; x < sheet.width(); x += 8)
      p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(200, 200, 200) : QColor(230, 230, 230));
  p.setPen(Qt::black);
  int x = pad, y = pad, rowHeight = 0;
  QString lastGroup;
  for (const artgen::TArtPicture& a : art) {
    const QString name = QFileInfo(a.resource).baseName();
    const bool thumb = a.resource.startsWith(QLatin1String(":/thumbs/"));
    const QString group = thumb ? name.section(QLatin1Char('_'), 0, 0) : QString();
    const int scale = a.image.width() <= 101 ? 2 : 1;
    const QSize size = a.image.size() * scale;
    if ((group != lastGroup && thumb) || x + size.width() > width - pad) {
      x = pad;
      y += rowHeight + pad;
      rowHeight = 0;
    }
    lastGroup = group;
    p.drawText(x, y + 10, thumb ? name.section(QLatin1Char('_'), 1) : name);
    p.drawImage(QRect(QPoint(x, y + 14), size), a.image);
    x += size.width() + pad;
    rowHeight = qMax(rowHeight, size.height() + 14);
  }
  p.end();
  return sheet.copy(0, 0, width, y + rowHeight + pad);
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and images need a GUI application, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietHandler);
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3 && !(args.size() == 5 && args[3] == QLatin1String("--sheet")))
    return Fail(QStringLiteral("usage: artgen <texture folder> <output folder> [--sheet <png>]"));
  QElapsedTimer clock;
  clock.start();

  TTextureSet textures;
  QString error;
  if (!artgen::LoadArtTextures(args[1], textures, &error)) return Fail(error);
  const std::vector<artgen::TArtPicture> art = artgen::MakeAllArt(textures, &error);
  if (art.empty()) return Fail(error);

  const QDir out(args[2]);
  for (const artgen::TArtPicture& a : art) {
    const QString path = out.filePath(RelativePath(a.resource));
    if (a.image.isNull()) return Fail(QStringLiteral("no picture for %1").arg(a.resource));
    if (!out.mkpath(QFileInfo(path).path()) || !a.image.save(path, "PNG"))
      return Fail(QStringLiteral("cannot write %1").arg(path));
  }
  const QString qrc = out.filePath(QStringLiteral("zintara_art.qrc"));
  if (!WriteFile(qrc, Qrc(art))) return Fail(QStringLiteral("cannot write %1").arg(qrc));

  if (args.size() == 5) {
    if (!ContactSheet(art).save(args[4], "PNG")) return Fail(QStringLiteral("cannot write %1").arg(args[4]));
    std::printf("artgen: %zu pictures in %lld ms\n", art.size(), static_cast<long long>(clock.elapsed()));
  }
  return 0;
}
