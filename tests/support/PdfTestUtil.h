// Looking into written PDF files with the poppler tools (poppler-utils):
// the images a page embeds, and the page rasterised.
#pragma once

#include <cstdlib>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Runs a tool; empty output and *ok false when it is missing or fails.
inline QString RunPdfTool(const QString& tool, const QStringList& args, bool* ok) {
  QProcess p;
  p.start(tool, args);
  *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The pixel sizes of the images the PDF embeds (pdfimages -list), soft masks
// left out. Empty when the tool fails.
inline QList<QSize> PdfImageSizes(const QString& pdf) {
  bool ok = false;
  const QString out = RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &ok);
  QList<QSize> sizes;
  if (!ok) return sizes;
  // page num type width height color ...; two header lines.
  const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (int i = 2; i < lines.size(); ++i) {
    const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
    if (f.size() > 4 && f[2] == QLatin1String("image")) sizes << QSize(f[3].toInt(), f[4].toInt());
  }
  return sizes;
}

// The images the PDF embeds, extracted as they are stored (pdfimages -png).
inline QList<QImage> PdfImages(const QString& pdf) {
  QTemporaryDir dir;
  bool ok = false;
  RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("img"))},
             &ok);
  QList<QImage> images;
  if (!ok) return images;
  for (const QString& name :
       QDir(dir.path()).entryList({QStringLiteral("img-*.png")}, QDir::Files, QDir::Name))
    images << QImage(dir.filePath(name));
  return images;
}

// The first page rasterised at dpi (pdftoppm); a null image when it fails.
inline QImage RasterisePdf(const QString& pdf, int dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  bool ok = false;
  RunPdfTool(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
              QStringLiteral("-singlefile"), pdf, prefix},
             &ok);
  return ok ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

// The bounding box of every pixel clearly different from white.
inline QRect InkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 200 || c.green() < 200 || c.blue() < 200) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// Each edge of a box within one pixel of the expected one.
inline bool NearBox(const QRect& got, const QRect& expected, int slack = 1) {
  return std::abs(got.left() - expected.left()) <= slack && std::abs(got.top() - expected.top()) <= slack &&
         std::abs(got.right() - expected.right()) <= slack &&
         std::abs(got.bottom() - expected.bottom()) <= slack;
}
