/*
 * Lays out count_ equal cells in columns whose number of rows follows the box's height. Each
 * cell's picture rectangle goes to the caller's paint callback. Two frames are drawn over the
 * cells: a dotted one on selection_ and, while the box has the focus, a highlight one on keyCell_.
 * Relayout widens the box to fit its columns and runs before painting, before hit testing and
 * after every resize, so the cell geometry follows the current height. Mouse clicks and Space or
 * Enter both end in cellClicked, and selection_ moves only when the receiver calls SetSelection.
 */
#include "app/GalleryBox.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

TGalleryBox::TGalleryBox(int cellWidth, int cellHeight, QWidget* parent)
    : QWidget(parent), cellWidth_(cellWidth), cellHeight_(cellHeight) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TGalleryBox::SetCount(int count) {
  // A negative count is taken as zero, so the column sum in Relayout and the paint loops never go
  // below zero.
  count_ = std::max(0, count);
  Relayout();
  update();
}

void TGalleryBox::SetSelection(int index) {
  selection_ = index;
  // selection_ keeps the raw index but keyCell_ is clamped: with five cells, index 9 draws no
  // dotted frame (paintEvent skips it) and puts the keyboard on cell 4.
  keyCell_ = std::clamp(index, 0, std::max(0, count_ - 1));
  update();
}

// Example: a height of 100 with cells 32 high gives 100 / 33 = 3 rows; a box lower than one cell
// gives 0, which is raised to 1 so CellRect never divides by zero.
int TGalleryBox::Rows() const { return std::max(1, height() / (cellHeight_ + 1)); }

QRect TGalleryBox::CellRect(int index) const {
  // Example: with 3 rows and 64 x 32 cells, index 4 lies in column 1, row 1, at (65, 33).
  const int rows = Rows();
  // One more than the picture each way: the edges belong to the cell.
  return QRect((index / rows) * (cellWidth_ + 1), (index % rows) * (cellHeight_ + 1), cellWidth_ + 1,
               cellHeight_ + 1);
}

int TGalleryBox::CellAt(const QPoint& p) const {
  for (int i = 0; i < count_; ++i)
    if (CellRect(i).contains(p)) return i;
  return -1;
}

void TGalleryBox::Relayout() {
  const int rows = Rows();
  // The number of columns is the count divided by the rows, rounded up: 10 cells in 3 rows make 4
  // columns, 260 pixels wide.
  const int width = ((count_ + rows - 1) / rows) * (cellWidth_ + 1);
  if (width != this->width()) setFixedWidth(std::max(width, 1));
}

void TGalleryBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void TGalleryBox::paintEvent(QPaintEvent*) {
  Relayout();
  QPainter p(this);
  for (int i = 0; i < count_; ++i) {
    const QRect cell = CellRect(i);
    const QRect picture(cell.topLeft(), QSize(cellWidth_, cellHeight_));
    if (paint_) paint_(p, i, picture);
  }
  auto frame = [&](int i, Qt::PenStyle style, const QColor& colour) {
    if (i < 0 || i >= count_) return;
    const QRect r(CellRect(i).topLeft(), QSize(cellWidth_, cellHeight_));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1, style));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  };
  // The focus rectangle marks the chosen picture: dots that show on light
  // and dark pictures alike.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::white);
  frame(selection_, Qt::DotLine, Qt::black);
  p.setBackgroundMode(Qt::TransparentMode);
  if (hasFocus()) frame(keyCell_, Qt::SolidLine, palette().color(QPalette::Highlight));
}

void TGalleryBox::mousePressEvent(QMouseEvent* event) {
  // Relayout runs first, so the hit test uses the cells for the current height.
  Relayout();
  const int i = CellAt(event->position().toPoint());
  if (i < 0) return;
  keyCell_ = i;
  emit cellClicked(i);
}

void TGalleryBox::MoveKeyCell(int index) {
  if (count_ == 0) return;
  keyCell_ = std::clamp(index, 0, count_ - 1);
  // The gallery sits in a scroll area's viewport, so the scroll area is its grandparent; it
  // scrolls until the cell's centre shows, with a cell-sized margin around it.
  if (auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
    area->ensureVisible(CellRect(keyCell_).center().x(), CellRect(keyCell_).center().y(), cellWidth_,
                        cellHeight_);
  update();
}

void TGalleryBox::keyPressEvent(QKeyEvent* event) {
  const int rows = Rows();
  switch (event->key()) {
    case Qt::Key_Left:
      // Left and Right step a whole column (rows cells) and MoveKeyCell clamps, so Left in the
      // first column lands on cell 0.
      MoveKeyCell(keyCell_ - rows);
      break;
    case Qt::Key_Right:
      MoveKeyCell(keyCell_ + rows);
      break;
    case Qt::Key_Up:
      MoveKeyCell(keyCell_ - 1);
      break;
    case Qt::Key_Down:
      MoveKeyCell(keyCell_ + 1);
      break;
    case Qt::Key_Home:
      MoveKeyCell(0);
      break;
    case Qt::Key_End:
      MoveKeyCell(count_ - 1);
      break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (count_ > 0) emit cellClicked(keyCell_);
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TGalleryBox::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TGalleryBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}
