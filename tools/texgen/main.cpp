// Generates the gallery textures as GIF files:
//   texgen <output folder> [--sheets <folder>]
// Every texture is read back and compared with what was meant to be written.
// With --sheets, a 3 x 3 tiling of each texture is saved as PNG for looking
// at the seams, plus overview.png with all of them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "GifWriter.h"
#include "Textures.h"

namespace {

// Integer weighted sum whose weights add to 1000, so pure white (255, 255, 255) gives 255 and pure
// red gives 76.
int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Mean brightness step between neighbouring columns: across the wrap-around
// edge and, for comparison, the median over all inner column pairs.
void SeamFigures(const QImage& img, bool columns, double& wrap, double& median, double& largest) {
  const int n = columns ? img.width() : img.height(), m = columns ? img.height() : img.width();
  auto at = [&](int i, int j) { return Luma(columns ? img.pixel(i, j) : img.pixel(j, i)); };
  std::vector<double> steps;
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int j = 0; j < m; ++j) sum += std::abs(at(i, j) - at((i + 1) % n, j));
    steps.push_back(sum / m);
  }
  // The wrap step is taken out before sorting so that it cannot affect the inner median or
  // maximum; for a 64-pixel tile, 63 inner steps remain and the median is at sorted index 31.
  wrap = steps.back();
  steps.pop_back();
  std::sort(steps.begin(), steps.end());
  median = steps[steps.size() / 2];
  largest = steps.back();
}

// Compares only the RGB bits, ignoring alpha. A failed read gives a null image whose zero size
// fails the size check for any non-empty tile.
bool SameAsWritten(const QString& path, const texgen::TIndexedImage& indexed) {
  QImageReader reader(path);
  const QImage back = reader.read();
  if (back.width() != indexed.width || back.height() != indexed.height) return false;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) {
      // Indices are stored row-major, one byte-sized palette index per pixel.
      const QRgb want = indexed.palette[indexed.indices[size_t(y) * size_t(indexed.width) + size_t(x)]];
      if ((back.pixel(x, y) & 0xffffffu) != (want & 0xffffffu)) return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The arguments include the program name, so 2 means the output folder alone and 4 means the
  // folder plus --sheets and a sheet folder.
  if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--sheets"))) {
    std::fprintf(stderr, "usage: texgen <output folder> [--sheets <folder>]\n");
    return 2;
  }
  const QDir out(args[1]);
  const QString sheetDir = args.size() == 4 ? args[3] : QString();
  if (!QDir().mkpath(out.path()) || (!sheetDir.isEmpty() && !QDir().mkpath(sheetDir))) {
    std::fprintf(stderr, "texgen: cannot create the output folder\n");
    return 1;
  }

  const auto& recipes = texgen::Recipes();
  // Each overview cell is 288 pixels square, four per row; ten recipes would give 3 rows and a
  // 1152 x 864 overview.
  const int cell = 3 * 96, columns = 4;
  QImage overview(columns * cell, int((recipes.size() + columns - 1) / columns) * cell, QImage::Format_RGB32);
  overview.fill(Qt::white);
  int failures = 0;
  for (size_t i = 0; i < recipes.size(); ++i) {
    const texgen::TRecipe& r = recipes[i];
    const QImage image = r.make(r.size);
    const texgen::TIndexedImage indexed = texgen::Quantize(image, 256, r.ditherLevels);
    const QString path = out.filePath(QString::fromLatin1(r.name) + QStringLiteral(".gif"));
    QString error;
    // A write failure stops the run with exit code 1, while a read-back mismatch is only counted
    // and the loop goes on.
    if (!texgen::WriteGif(path, indexed, &error)) {
      std::fprintf(stderr, "texgen: %s: %s\n", qPrintable(path), qPrintable(error));
      return 1;
    }
    if (!SameAsWritten(path, indexed)) {
      std::fprintf(stderr, "texgen: %s does not read back as written\n", qPrintable(path));
      ++failures;
    }
    // Seam figures and sheets use the decoded GIF, so they show the colour-reduced pixels rather
    // than the recipe output.
    const QImage back(path);
    double wrapX = 0, medX = 0, maxX = 0, wrapY = 0, medY = 0, maxY = 0;
    SeamFigures(back, true, wrapX, medX, maxX);
    SeamFigures(back, false, wrapY, medY, maxY);
    std::printf(
        "%-22s %3d px %3zu colours  seam x %5.2f (inner median %5.2f, max %5.2f)  y %5.2f (%5.2f, %5.2f)\n",
        r.name, r.size, indexed.palette.size(), wrapX, medX, maxX, wrapY, medY, maxY);

    if (!sheetDir.isEmpty()) {
      // The nine tiles cover the whole sheet, so it needs no fill.
      QImage sheet(3 * r.size, 3 * r.size, QImage::Format_RGB32);
      QPainter p(&sheet);
      for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) p.drawImage(tx * r.size, ty * r.size, back);
      // The painter is ended before the sheet is saved or scaled so that all drawing has been
      // applied.
      p.end();
      sheet.save(QDir(sheetDir).filePath(QString::fromLatin1(r.name) + QStringLiteral("_3x3.png")));
      QPainter o(&overview);
      o.drawImage(int(i % columns) * cell, int(i / columns) * cell,
                  sheet.scaled(cell, cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
  }
  if (!sheetDir.isEmpty()) overview.save(QDir(sheetDir).filePath(QStringLiteral("overview.png")));
  // Any read-back mismatch makes the exit code 1.
  return failures ? 1 : 0;
}
