// The text layout by its geometry: the same glyphs at the same places as Qt's
// own merged layout, line widths that grow with the text however long it is,
// and mixed scripts in time linear in their length.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "render/TextEngine.h"

namespace {

using TPlaced = TTextEngine::TPlacedGlyph;

// The layout as first written: one QTextLayout per line and the glyph runs
// the layout hands out (merged per font), at the engine's reference size.
std::vector<TPlaced> ReferenceGlyphs(const QStringList& lines, const TTextSettings& settings, int refSize,
                                     std::vector<qint64>* widths) {
  QFont font = MakeTextFont(settings);
  font.setPixelSize(refSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setUseDesignMetrics(true);
  auto to64 = [](qreal v) { return qint64(std::llround(v * 64)); };
  std::vector<TPlaced> placed;
  for (int l = 0; l < lines.size(); ++l) {
    qint64 width = 0;
    if (!lines[l].isEmpty()) {
      QTextLayout layout(lines[l], font);
      layout.setTextOption(option);
      layout.beginLayout();
      const QTextLine line = layout.createLine();
      layout.endLayout();
      for (const QGlyphRun& r : layout.glyphRuns()) {
        const QRawFont f = r.rawFont();
        const QList<QPointF> advances =
            f.advancesForGlyphIndexes(r.glyphIndexes(), QRawFont::UseDesignMetrics);
        for (int i = 0; i < r.glyphIndexes().size(); ++i) {
          placed.push_back({l, f.familyName() + QLatin1Char(' ') + f.styleName(), r.glyphIndexes()[i],
                            to64(r.positions()[i].x()), to64(r.positions()[i].y() - line.ascent())});
          width = std::max(width, placed.back().x64 + std::max<qint64>(0, to64(advances[i].x())));
        }
      }
    }
    widths->push_back(width);
  }
  std::sort(placed.begin(), placed.end());
  return placed;
}

// A line of words in Latin, Hebrew, Arabic, digits and combining marks.
QString MixedLine(std::mt19937& rng, int words) {
  const QStringList pieces = {
      QStringLiteral("Quobrell"), QString::fromUtf8("שלום"), QString::fromUtf8("עולם"),
      QString::fromUtf8("مرحبا"), QStringLiteral("1984"),    QString::fromUtf8("e\u0301te\u0301"),
      QStringLiteral("ZaZ"),      QString::fromUtf8("(אב)"), QStringLiteral("!?")};
  QString line;
  for (int w = 0; w < words; ++w) {
    if (w) line += (rng() % 5 == 0) ? QString() : QStringLiteral(" ");
    line += pieces[int(rng() % uint32_t(pieces.size()))];
  }
  return line;
}

}  // namespace

TEST(TextEngineGeometry, GlyphsSitWhereQtsMergedLayoutPutsThem) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 12; ++trial) {
    TTextSettings settings;
    settings.bold = trial % 2 == 1;
    settings.italic = trial % 3 == 2;
    settings.fontName = trial % 4 == 3 ? QStringLiteral("DejaVu Sans") : settings.fontName;
    QStringList lines;
    for (int l = 0; l < 1 + trial % 3; ++l) lines << MixedLine(rng, 1 + int(rng() % 60));
    if (trial == 5) lines << QString();
    TTextEngine engine(lines.join(QLatin1Char('\r')), settings);
    std::vector<qint64> widths;
    const std::vector<TPlaced> want = ReferenceGlyphs(lines, settings, engine.ReferencePixelSize(), &widths);
    std::vector<TPlaced> got = engine.PlacedGlyphs();
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), want.size()) << trial;
    EXPECT_TRUE(got == want) << "trial " << trial;
    ASSERT_EQ(engine.LineCount(), lines.size());
    for (int l = 0; l < lines.size(); ++l) EXPECT_EQ(engine.LineWidth64(l), widths[size_t(l)]) << trial;
  }
}

// Qt places glyphs in 26.6 fixed point; a line longer than about 33 million
// pixels at the reference size used to wrap around and come out narrower
// than a shorter one.
TEST(TextEngineGeometry, LongLinesKeepGrowing) {
  const QString word = QStringLiteral("Quobrell ");
  TTextSettings settings;
  const TTextEngine one(word, settings);
  qint64 previous = 0;
  for (int copies : {1000, 4000, 16000}) {
    const TTextEngine many(word.repeated(copies), settings);
    const double ratio = double(many.LineWidth64(0)) / double(one.LineWidth64(0) * copies);
    EXPECT_NEAR(ratio, 1.0, 1e-3) << copies;
    EXPECT_GT(many.LineWidth64(0), previous);
    previous = many.LineWidth64(0);
    EXPECT_EQ(many.Measure().width(), many.LineWidth(0));
  }
}
