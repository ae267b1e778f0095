/*
 * Paints the work area into a cached raster image and passes input to the window. PaintWorkArea
 * draws either the freehand sheet or the result picture stretched over the whole image, with the
 * deform overlay on top. paintEvent rebuilds that cache from the state callback only when it was
 * invalidated or the size changed. It then draws the drag outline and the focus mark straight onto
 * the widget, so moving them never redraws the picture.
 */
#include "app/WorkArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "image/DrawDib.h"

namespace {

// One-pixel dots with one-pixel gaps.
QPen DottedPen(const QColor& colour) {
  // Cosmetic keeps the line one pixel wide under any painter transform; the dash pattern counts in
  // pen widths, so {1, 1} is one pixel on, one pixel off.
  QPen pen(colour, 1);
  pen.setCosmetic(true);
  pen.setDashPattern({1, 1});
  return pen;
}

void DrawLine(QPainter& p, TPoint a, TPoint b) { p.drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y)); }

void DrawEnvelope(QPainter& p, const TLines& lines) {
  const TLine& top = lines[TopLine];
  const TLine& bottom = lines[BottomLine];
  top.Draw(p);
  bottom.Draw(p);
  // The envelope's left and right sides.
  DrawLine(p, top.GetPoint(0), bottom.GetPoint(0));
  DrawLine(p, top.GetPoint(top.Count() - 1), bottom.GetPoint(bottom.Count() - 1));
}

void PaintOverlay(QPainter& p, const TWorkAreaState& s) {
  const TLines& lines = *s.lines;
  p.setPen(DottedPen(Qt::black));
  p.setBackgroundMode(Qt::OpaqueMode);  // the gaps show white
  p.setBackground(Qt::white);
  p.setBrush(Qt::white);
  DrawEnvelope(p, lines);
  const TLine& top = lines[TopLine];
  const TLine& bottom = lines[BottomLine];
  if (s.editPoints) {
    for (const TLine* line : {&top, &bottom})
      for (const TPoint& v : line->Points()) PaintSquareHandle(p, QPoint(v.X, v.Y));
    return;
  }
  // The centre-to-turn line goes first so the handles cover its ends; the squares on each line's
  // first and last points mark the envelope's four corners.
  p.drawLine(s.centerHandle, s.turnHandle);
  PaintSquareHandle(p, s.centerHandle);
  PaintRoundHandle(p, s.turnHandle);
  for (const TLine* line : {&top, &bottom}) {
    const TPoint first = line->GetPoint(0), last = line->GetPoint(line->Count() - 1);
    PaintSquareHandle(p, QPoint(first.X, first.Y));
    PaintSquareHandle(p, QPoint(last.X, last.Y));
  }
}

void PaintDrawingSheet(QPainter& p, const QSize& size, const TWorkAreaState& s) {
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  p.setFont(font);
  p.setPen(Qt::black);
  // One unwrapped line on top, centred; a narrow work area cuts it at both sides.
  p.drawText(QRect(0, 0, size.width() - 1, size.height() - 1),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
             QStringLiteral("Now you have to draw to contour line of the top and of the bottom edges!"));
  p.setPen(QPen(Qt::black, 1));
  (*s.lines)[DrawnTopLine].Draw(p);
  (*s.lines)[DrawnBottomLine].Draw(p);
}

}  // namespace

void PaintSquareHandle(QPainter& p, QPoint at) {
  p.save();
  // A 6 x 6 box from at - 3 to at + 2: for at (10, 10) it covers pixels 7 to 12. The inverting
  // fill ignores the source colour, so the handle shows over any picture.
  const QRect r(at.x() - 3, at.y() - 3, 6, 6);
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  p.fillRect(r, Qt::black);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::NoBrush);
  p.setBackgroundMode(Qt::TransparentMode);
  // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so shrinking by
  // one keeps the rim on the filled pixels.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
}

void PaintRoundHandle(QPainter& p, QPoint at) {
  p.save();
  const QRectF box(at.x() - 4, at.y() - 4, 8, 8);
  // The inside inverted, then a white rim.
  QPainterPath inside;
  // The half-pixel inset puts the one-pixel rim on pixel centres inside the 8 x 8 box; XOR with
  // white flips every colour bit.
  inside.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillPath(inside, Qt::white);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1));
  p.setBackgroundMode(Qt::TransparentMode);
  p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
  p.restore();
}

void PaintTempLines(QPainter& p, const TLines& lines, QPoint centerHandle, QPoint turnHandle,
                    bool centreOnly) {
  p.save();
  p.setPen(DottedPen(QColor(255, 0, 0)));
  p.setBrush(Qt::NoBrush);
  p.setBackgroundMode(Qt::TransparentMode);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (!centreOnly) DrawEnvelope(p, lines);
  p.drawLine(centerHandle, turnHandle);
  p.restore();
}

void PaintWorkArea(QImage& canvas, const TWorkAreaState& s) {
  QPainter p(&canvas);
  const int w = canvas.width(), h = canvas.height();
  if (s.drawMode && s.lines) {
    PaintDrawingSheet(p, canvas.size(), s);
    return;
  }
  // A freshly made QImage has undefined pixels, so the cache is filled before the picture goes on
  // it.
  p.fillRect(canvas.rect(), Qt::white);
  DrawDib(p, 0, 0, w, h, s.result, 0, 0, DibWidth(s.result), DibHeight(s.result), true);
  if (s.deformPageActive && s.lines) PaintOverlay(p, s);
}

TWorkArea::TWorkArea(QWidget* parent) : QWidget(parent) {
  // Covering every pixel from the cached image lets Qt skip erasing the background. Mouse tracking
  // makes mouseMove run without a button held, and StrongFocus lets Tab and clicks give the area
  // the keys.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TWorkArea::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (mouseDown) mouseDown(p.x(), p.y());
}

void TWorkArea::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (mouseMove) mouseMove(p.x(), p.y());
}

void TWorkArea::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (mouseUp) mouseUp(p.x(), p.y());
}

bool TWorkArea::event(QEvent* e) {
  // Tab steps through the handles before it leaves the work area.
  if (e->type() == QEvent::KeyPress && key) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (key(k->key(), k->modifiers())) {
      update();
      return true;
    }
  }
  return QWidget::event(e);
}

void TWorkArea::SetOutline(std::optional<TOutline> outline) {
  // Only repaints: the outline is drawn over the cached picture, so the cache stays valid.
  outline_ = std::move(outline);
  update();
}

void TWorkArea::paintEvent(QPaintEvent*) {
  // At most two rounds: a second one runs only when painted invalidated the cache, and the cap
  // keeps a callback that always invalidates from looping.
  for (int round = 0; round < 2; ++round) {
    if (!cacheValid_ || cache_.size() != size()) {
      cache_ = QImage(size(), QImage::Format_RGB32);
      if (state) PaintWorkArea(cache_, state());
      cacheValid_ = true;
    }
    {
      // The painter lives in its own block so it ends before painted runs and before a second
      // round opens another painter on the widget.
      QPainter p(this);
      p.drawImage(0, 0, cache_);
      if (outline_)
        PaintTempLines(p, outline_->lines, outline_->centerHandle, outline_->turnHandle,
                       outline_->centreOnly);
      if (hasFocus() && focusMark) {
        if (const std::optional<QPoint> mark = focusMark()) {
          p.setPen(QPen(palette().color(QPalette::Highlight), 2));
          p.setBrush(Qt::NoBrush);
          p.drawRect(QRect(*mark - QPoint(7, 7), QSize(14, 14)));
        }
      }
    }
    // The first paint starts the first pass, which draws a new picture:
    // show it in this same paint.
    const bool wasValid = cacheValid_;
    if (painted) painted();
    if (cacheValid_ || !wasValid) break;
  }
}
