#include "render/TextEngine.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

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

// ceil(a * b / c) for non-negative a, b and positive c.
qint64 CeilMulDiv(qint64 a, qint64 b, qint64 c) { return (a * b + c - 1) / c; }

}  // namespace

QFont MakeTextFont(const TTextSettings& settings) {
  QFont font(settings.fontName);
  font.setBold(settings.bold);
  // A missing heavy family ("Arial Black" on a machine without it) is
  // substituted by a regular one; keep the weight its name promises.
  if (settings.fontName.contains(QLatin1String("Black"), Qt::CaseInsensitive) &&
      !QFontDatabase::hasFamily(settings.fontName))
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
    if (!lineText.isEmpty()) {
      QTextLayout layout(lineText, font);
      layout.setTextOption(option);
      layout.beginLayout();
      const QTextLine textLine = layout.createLine();
      layout.endLayout();
      const qreal baseline = textLine.ascent();
      for (const QGlyphRun& r : layout.glyphRuns()) {
        const QRawFont& f = r.rawFont();
        const QList<quint32> glyphs = r.glyphIndexes();
        const QList<QPointF> positions = r.positions();
        const QList<QPointF> advances =
            f.isValid() ? f.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics) : QList<QPointF>();
        TRun run;
        run.font = FontIndex(f);
        run.glyphs = glyphs;
        for (int i = 0; i < glyphs.size(); ++i) {
          run.x64.push_back(To64(positions[i].x()));
          run.y64.push_back(To64(positions[i].y() - baseline));
          const qint64 advance = i < advances.size() ? To64(advances[i].x()) : 0;
          line.width64 = std::max(line.width64, run.x64.back() + std::max<qint64>(0, advance));
        }
        line.runs.push_back(std::move(run));
      }
    }
    lines_.push_back(std::move(line));
  }
  SetHeight(settings.fontHeight);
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
  std::vector<QRawFont> fonts = fonts_;
  for (QRawFont& f : fonts)
    if (f.isValid()) f.setPixelSize(pixelSize_);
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
