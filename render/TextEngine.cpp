#include "render/TextEngine.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QHash>

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace {

QStringList SplitLines(const QString& text) {
  QStringList lines;
  QString current;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines << current;
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  lines << current;
  return lines;
}

// The reference size: the text font's units per em, so that its metrics
// come out in whole font units; a common large size for odd em sizes.
int ReferenceSize(const QFont& font) {
  const int upem = int(QRawFont::fromFont(font).unitsPerEm());
  return upem >= 16 && upem <= 16384 ? upem : 2048;
}

qint64 To64(qreal v) { return qint64(std::llround(v * 64)); }

// Whether the system has the family. Asking the font database resolves
// aliases through fontconfig every time, a good part of a small pass; the
// answers are kept (installing a font while the program runs shows after a
// restart).
bool HasFamily(const QString& family) {
  static std::mutex mutex;
  static QHash<QString, bool> known;
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = known.constFind(family);
  if (it != known.constEnd()) return *it;
  const bool has = QFontDatabase::hasFamily(family);
  known.insert(family, has);
  return has;
}

// ceil(a * b / c) for non-negative a, b and positive c.
qint64 CeilMulDiv(qint64 a, qint64 b, qint64 c) { return (a * b + c - 1) / c; }

// The font at another pixel size. Each new size sets up a font engine, which
// runs the font's own setup program; the letters and their shadow, and passes
// one after another, draw the same fonts at the same few sizes, so the last
// sizes made on this thread are kept.
QRawFont SizedFont(const QRawFont& font, int pixelSize) {
  struct TSized {
    QRawFont font;
    int pixelSize;
    QRawFont sized;
  };
  constexpr size_t kKept = 8;
  thread_local std::vector<TSized> kept;
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i].pixelSize == pixelSize && kept[i].font == font) {
      std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i), kept.begin() + std::ptrdiff_t(i) + 1);
      return kept.front().sized;
    }
  QRawFont sized = font;
  sized.setPixelSize(pixelSize);
  kept.insert(kept.begin(), TSized{font, pixelSize, sized});
  if (kept.size() > kKept) kept.pop_back();
  return sized;
}

}  // namespace

QFont MakeTextFont(const TTextSettings& settings) {
  QFont font(settings.fontName);
  font.setBold(settings.bold);
  // A missing heavy family ("Arial Black" on a machine without it) is
  // substituted by a regular one; keep the weight its name promises.
  if (settings.fontName.contains(QLatin1String("Black"), Qt::CaseInsensitive) &&
      !HasFamily(settings.fontName))
    font.setWeight(QFont::Black);
  font.setItalic(settings.italic);
  font.setPixelSize(
      std::max(1, std::abs(std::clamp(settings.fontHeight, -kMaxTextPixelSize, kMaxTextPixelSize))));
  // Binary shapes: the layers are combined with bitwise operations.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setKerning(false);
  return font;
}

TTextEngine::TTextEngine(const QString& text, const TTextSettings& settings) {
  QFont font = MakeTextFont(settings);
  refSize_ = ReferenceSize(font);
  font.setPixelSize(refSize_);
  font.setHintingPreference(QFont::PreferNoHinting);

  const QRawFont own = QRawFont::fromFont(font);
  if (own.isValid()) {
    ascent64_ = std::max<qint64>(0, To64(own.ascent()));
    descent64_ = std::max<qint64>(0, To64(own.descent()));
  }
  if (ascent64_ + descent64_ == 0) ascent64_ = 64 * qint64(refSize_);  // no usable font: one em per line
  cellPerPixel_ = double(ascent64_ + descent64_) / (64.0 * refSize_);

  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setUseDesignMetrics(true);
  for (const QString& lineText : SplitLines(text)) {
    TLineLayout line;
    if (!lineText.isEmpty()) LayOutLine(lineText, font, option, line);
    lines_.push_back(std::move(line));
  }
  SetHeight(settings.fontHeight);
}

void TTextEngine::LayOutLine(const QString& lineText, const QFont& font, const QTextOption& option,
                             TLineLayout& line) {
  // Qt places glyphs in 26.6 fixed point, so a line that runs past about 33
  // million pixels at the reference size wraps around. Such a line (tens of
  // thousands of characters) is laid out at half the size, or a quarter, and
  // its positions scaled up; unhinted design metrics scale exactly.
  constexpr qint64 kMaxLine64 = (qint64(1) << 31) - (qint64(1) << 28);
  for (int shift = 0;;) {
    QFont scaled = font;
    if (shift > 0) scaled.setPixelSize(refSize_ >> shift);
    QTextLayout layout(lineText, scaled);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine textLine = layout.createLine();
    layout.endLayout();
    const qreal baseline = textLine.ascent();
    // The line's own runs, one per script and direction change. (The layout's
    // glyphRuns() merges them per font by copying all the glyphs gathered so
    // far for every run, which is quadratic in the length of mixed text.)
    const QList<QGlyphRun> runs = textLine.glyphRuns();

    struct TPiece {
      QList<quint32> glyphs;
      QList<QPointF> positions;
      QList<QPointF> advances;
    };
    std::vector<TPiece> pieces;
    pieces.reserve(size_t(runs.size()));
    qint64 advance64 = 0;
    for (const QGlyphRun& r : runs) {
      const QRawFont f = r.rawFont();
      TPiece piece{r.glyphIndexes(), r.positions(), {}};
      if (f.isValid()) piece.advances = f.advancesForGlyphIndexes(piece.glyphs, QRawFont::UseDesignMetrics);
      for (const QPointF& a : piece.advances) advance64 += std::max<qint64>(0, To64(a.x()));
      pieces.push_back(std::move(piece));
    }
    if (advance64 > kMaxLine64 && (refSize_ >> (shift + 1)) >= 1) {
      // Straight to the size at which the line fits: layouts are the costly part.
      int more = 1;
      while ((advance64 >> more) > kMaxLine64 && (refSize_ >> (shift + more + 1)) >= 1) ++more;
      shift += more;
      continue;
    }

    // One run per font and run kind, glyphs in the order the line gives them.
    const qint64 scale = qint64(1) << shift;
    line = TLineLayout();
    std::vector<std::pair<int, int>> keys;  // (font index, run flags) of each run in line.runs
    for (int k = 0; k < runs.size(); ++k) {
      const QGlyphRun& r = runs[k];
      const TPiece& piece = pieces[size_t(k)];
      const std::pair<int, int> key(FontIndex(r.rawFont()), int(r.flags()));
      size_t at = std::find(keys.begin(), keys.end(), key) - keys.begin();
      if (at == keys.size()) {
        keys.push_back(key);
        line.runs.emplace_back();
        line.runs.back().font = key.first;
      }
      TRun& run = line.runs[at];
      run.glyphs += piece.glyphs;
      for (int i = 0; i < piece.glyphs.size(); ++i) {
        run.x64.push_back(To64(piece.positions[i].x()) * scale);
        run.y64.push_back(To64(piece.positions[i].y() - baseline) * scale);
        const qint64 advance = i < piece.advances.size() ? To64(piece.advances[i].x()) * scale : 0;
        line.width64 = std::max(line.width64, run.x64.back() + std::max<qint64>(0, advance));
      }
    }
    return;
  }
}

std::vector<TTextEngine::TPlacedGlyph> TTextEngine::PlacedGlyphs() const {
  std::vector<TPlacedGlyph> placed;
  for (size_t l = 0; l < lines_.size(); ++l)
    for (const TRun& run : lines_[l].runs) {
      const QRawFont& f = fonts_[size_t(run.font)];
      const QString font = f.familyName() + QLatin1Char(' ') + f.styleName();
      for (int g = 0; g < run.glyphs.size(); ++g)
        placed.push_back({int(l), font, run.glyphs[g], run.x64[size_t(g)], run.y64[size_t(g)]});
    }
  return placed;
}

int TTextEngine::FontIndex(const QRawFont& font) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return int(i);
  fonts_.push_back(font);
  return int(fonts_.size()) - 1;
}

int TTextEngine::PixelSizeFor(int height) const {
  if (height < 0) return height < -kMaxTextPixelSize ? kMaxTextPixelSize : -height;
  return int(std::clamp(std::lround(height / cellPerPixel_), 1L, long(kMaxTextPixelSize)));
}

void TTextEngine::SetHeight(int height) {
  height_ = height;
  const int px = PixelSizeFor(height);
  if (px == pixelSize_) return;
  pixelSize_ = px;
  Relayout();
}

void TTextEngine::Relayout() {
  const qint64 ref64 = 64 * qint64(refSize_);
  ascent_ = int(CeilMulDiv(ascent64_, pixelSize_, ref64));
  descent_ = int(CeilMulDiv(descent64_, pixelSize_, ref64));
  int widest = 0;
  for (TLineLayout& line : lines_) {
    line.width = int(CeilMulDiv(line.width64, pixelSize_, ref64));
    widest = std::max(widest, line.width);
  }
  block_ = QSize(widest, int(lines_.size()) * LineHeight());
}

int TTextEngine::LineOffset(int line, TAlign align) const {
  const int spare = block_.width() - lines_[size_t(line)].width;
  switch (align) {
    case TAlign::Centred:
      return spare / 2;
    case TAlign::Right:
      return spare;
    case TAlign::Left:
      break;
  }
  return 0;
}

void TTextEngine::Draw(QImage& image, int x, int y, TAlign align) const {
  std::vector<QRawFont> fonts;
  for (const QRawFont& f : fonts_) fonts.push_back(f.isValid() ? SizedFont(f, pixelSize_) : f);
  const double scale = pixelSize_ / (64.0 * refSize_);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setPen(Qt::black);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const double left = x + LineOffset(int(i), align);
    const double baseline = double(y) + double(i) * LineHeight() + ascent_;
    for (const TRun& run : lines_[i].runs) {
      const QRawFont& f = fonts[size_t(run.font)];
      if (!f.isValid()) continue;
      QList<QPointF> positions;
      positions.reserve(run.glyphs.size());
      for (size_t g = 0; g < run.x64.size(); ++g)
        positions << QPointF(left + double(run.x64[g]) * scale, baseline + double(run.y64[g]) * scale);
      QGlyphRun glyphs;
      glyphs.setRawFont(f);
      glyphs.setGlyphIndexes(run.glyphs);
      glyphs.setPositions(positions);
      painter.drawGlyphRun(QPointF(0, 0), glyphs);
    }
  }
}
