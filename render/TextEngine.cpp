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

// Design metrics are read at the font's own units per em, where a pixel is a
// unit; fonts with odd em sizes are read at a common large size instead.
int ReferenceSize(const QRawFont& font) {
  const int upem = int(font.unitsPerEm());
  return upem >= 16 && upem <= 16384 ? upem : 2048;
}

qint64 To64(qreal v) { return qint64(std::llround(v * 64)); }

// ceil(a * b / c) for non-negative a, b and positive c.
qint64 CeilMulDiv(qint64 a, qint64 b, qint64 c) { return (a * b + c - 1) / c; }

}  // namespace

QFont MakeTextFont(const TTextSettings& settings) {
  QFont font(settings.fontName);
  font.setBold(settings.bold);
  font.setItalic(settings.italic);
  font.setPixelSize(
      std::max(1, std::abs(std::clamp(settings.fontHeight, -kMaxTextPixelSize, kMaxTextPixelSize))));
  // Binary shapes: the layers are combined with bitwise operations.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setKerning(false);
  return font;
}

TTextEngine::TTextEngine(const QString& text, const TTextSettings& settings) : font_(MakeTextFont(settings)) {
  FaceIndex(QRawFont::fromFont(font_));
  const TFace& first = faces_[0];
  if (first.font.isValid()) {
    ascent64_ = std::max<qint64>(0, To64(first.font.ascent()));
    descent64_ = std::max<qint64>(0, To64(first.font.descent()));
  } else {
    ascent64_ = 64 * first.refSize;  // no font at all: one em per line
  }
  if (ascent64_ + descent64_ > 0) cellPerPixel_ = double(ascent64_ + descent64_) / (64.0 * first.refSize);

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
        double x = 0;
        const QList<QPointF> p = r.positions();
        for (int i = 0; i < p.size(); ++i) x = i == 0 ? p[i].x() : std::min(x, p[i].x());
        return x;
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
        run.face = FaceIndex(r.rawFont());
        for (int i : order) run.glyphs << indexes[i];
        const TFace& face = faces_[size_t(run.face)];
        if (face.font.isValid()) {
          for (const QPointF& a : face.font.advancesForGlyphIndexes(run.glyphs, QRawFont::UseDesignMetrics)) {
            run.advances64.push_back(std::max<qint64>(0, To64(a.x())));
            run.width64 += run.advances64.back();
          }
        } else {
          run.advances64.assign(size_t(run.glyphs.size()), 0);
        }
        line.runs.push_back(std::move(run));
      }
    }
    lines_.push_back(std::move(line));
  }
  SetHeight(settings.fontHeight);
}

int TTextEngine::FaceIndex(const QRawFont& font) {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].font.isValid() && SameFace(faces_[i].font, font)) return int(i);
  TFace face;
  face.font = font;
  face.refSize = ReferenceSize(font);
  if (face.font.isValid()) face.font.setPixelSize(face.refSize);
  faces_.push_back(face);
  return int(faces_.size()) - 1;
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
  const qint64 ref64 = 64 * qint64(faces_[0].refSize);
  ascent_ = int(CeilMulDiv(ascent64_, pixelSize_, ref64));
  descent_ = int(CeilMulDiv(descent64_, pixelSize_, ref64));
  int widest = 0;
  for (TLineLayout& line : lines_) {
    if (line.runs.size() == 1) {
      const TRun& run = line.runs[0];
      line.width = int(CeilMulDiv(run.width64, pixelSize_, 64 * qint64(faces_[size_t(run.face)].refSize)));
    } else {
      // Fallback fonts with other em sizes: the sum of exact quotients, each
      // at least 1/2^20 pixel away from a whole pixel unless it is one.
      double width = 0;
      for (const TRun& run : line.runs) width += double(run.width64) * Scale(faces_[size_t(run.face)]);
      line.width = int(std::ceil(width - 1e-9));
    }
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
  std::vector<QRawFont> fonts;
  for (const TFace& face : faces_) {
    fonts.push_back(face.font);
    if (fonts.back().isValid()) fonts.back().setPixelSize(pixelSize_);
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setPen(Qt::black);
  for (size_t i = 0; i < lines_.size(); ++i) {
    double pen = x + LineOffset(int(i), align);
    const double baseline = double(y) + double(i) * LineHeight() + ascent_;
    for (const TRun& run : lines_[i].runs) {
      const QRawFont& f = fonts[size_t(run.face)];
      const double scale = Scale(faces_[size_t(run.face)]);
      QList<QPointF> positions;
      positions.reserve(run.glyphs.size());
      qint64 advanced64 = 0;
      for (qint64 a : run.advances64) {
        positions << QPointF(pen + double(advanced64) * scale, baseline);
        advanced64 += a;
      }
      pen += double(run.width64) * scale;
      if (!f.isValid()) continue;
      QGlyphRun glyphs;
      glyphs.setRawFont(f);
      glyphs.setGlyphIndexes(run.glyphs);
      glyphs.setPositions(positions);
      painter.drawGlyphRun(QPointF(0, 0), glyphs);
    }
  }
}
