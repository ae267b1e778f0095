#include "render/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

bool SameFace(const QRawFont& a, const QRawFont& b) {
  return a.familyName() == b.familyName() && a.styleName() == b.styleName() && a.weight() == b.weight() &&
         a.style() == b.style();
}

}  // namespace

QFont MakeTextFont(const TTextSettings& settings) {
  QFont font(settings.fontName);
  font.setBold(settings.bold);
  font.setItalic(settings.italic);
  font.setPixelSize(std::clamp(std::abs(settings.fontHeight), 1, kMaxTextPixelSize));
  // Binary shapes: the layers are combined with bitwise operations.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setKerning(false);
  return font;
}

TTextEngine::TTextEngine(const QString& text, const TTextSettings& settings) : font_(MakeTextFont(settings)) {
  fonts_.push_back(QRawFont::fromFont(font_));
  if (fonts_[0].isValid()) {
    QRawFont probe = fonts_[0];
    probe.setPixelSize(1024);
    cellPerPixel_ = (probe.ascent() + probe.descent()) / 1024.0;
    if (!(cellPerPixel_ > 0)) cellPerPixel_ = 1;
  }

  // Shape every line once; the glyphs do not change with the size.
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  for (const QString& lineText : SplitLines(text)) {
    TLineLayout line;
    if (!lineText.isEmpty()) {
      QTextLayout layout(lineText, font_);
      layout.setTextOption(option);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      QList<QGlyphRun> runs = layout.glyphRuns();
      auto left = [](const QGlyphRun& r) {
        const QList<QPointF> p = r.positions();
        return p.isEmpty() ? 0.0 : std::min_element(p.begin(), p.end(), [](auto& a, auto& b) {
                                     return a.x() < b.x();
                                   })->x();
      };
      std::stable_sort(runs.begin(), runs.end(),
                       [&](const QGlyphRun& a, const QGlyphRun& b) { return left(a) < left(b); });
      for (const QGlyphRun& r : runs) {
        const QList<quint32> indexes = r.glyphIndexes();
        const QList<QPointF> positions = r.positions();
        // Visual order, so that right-to-left runs advance the same way.
        std::vector<int> order(size_t(indexes.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return positions[a].x() < positions[b].x(); });
        TRun run;
        run.font = FontIndex(r.rawFont());
        for (int i : order) run.glyphs << indexes[i];
        line.runs.push_back(std::move(run));
      }
    }
    lines_.push_back(std::move(line));
  }
  SetHeight(settings.fontHeight);
}

int TTextEngine::FontIndex(const QRawFont& font) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].isValid() && SameFace(fonts_[i], font)) return int(i);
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
  for (QRawFont& f : fonts_)
    if (f.isValid()) f.setPixelSize(pixelSize_);
  const QRawFont& primary = fonts_[0];
  if (primary.isValid()) {
    ascent_ = int(std::ceil(primary.ascent()));
    descent_ = int(std::ceil(primary.descent()));
  } else {
    ascent_ = pixelSize_;
    descent_ = 0;
  }
  int widest = 0;
  for (TLineLayout& line : lines_) {
    double width = 0;
    for (TRun& run : line.runs) {
      const QRawFont& f = fonts_[size_t(run.font)];
      run.advances = f.isValid() ? f.advancesForGlyphIndexes(run.glyphs, QRawFont::UseDesignMetrics)
                                 : QList<QPointF>(run.glyphs.size());
      run.width = 0;
      for (const QPointF& a : run.advances) run.width += a.x();
      width += run.width;
    }
    // Advances are multiples of 1/64 pixel, so the sum is exact.
    line.width = int(std::ceil(width));
    widest = std::max(widest, line.width);
  }
  block_ = QSize(widest, int(lines_.size()) * LineHeight());
}

int TTextEngine::LineOffset(int line, TTextAlign align) const {
  const int spare = block_.width() - lines_[size_t(line)].width;
  switch (align) {
    case TTextAlign::Center:
      return spare / 2;
    case TTextAlign::Right:
      return spare;
    case TTextAlign::Left:
      break;
  }
  return 0;
}

void TTextEngine::Draw(QImage& image, int x, int y, TTextAlign align) const {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setPen(Qt::black);
  for (size_t i = 0; i < lines_.size(); ++i) {
    double pen = x + LineOffset(int(i), align);
    const double baseline = double(y) + double(i) * LineHeight() + ascent_;
    for (const TRun& run : lines_[i].runs) {
      const QRawFont& f = fonts_[size_t(run.font)];
      if (!f.isValid()) continue;
      QList<QPointF> positions;
      positions.reserve(run.glyphs.size());
      for (const QPointF& a : run.advances) {
        positions << QPointF(pen, baseline);
        pen += a.x();
      }
      QGlyphRun glyphs;
      glyphs.setRawFont(f);
      glyphs.setGlyphIndexes(run.glyphs);
      glyphs.setPositions(positions);
      painter.drawGlyphRun(QPointF(0, 0), glyphs);
    }
  }
}
