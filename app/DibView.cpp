/*
 * Paints a borrowed TDib at its own size, resizing the widget to the picture whenever it is set or
 * painted.
 */
#include "app/DibView.h"

#include <QPainter>

#include "image/DrawDib.h"

// paintEvent fills every pixel itself, so Qt does not clear the background first.
TDibView::TDibView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TDibView::SetPicture(const TDib& picture) {
  picture_ = picture;
  FitToPicture();
  update();
}

void TDibView::FitToPicture() {
  // An empty picture still gives a 1 by 1 widget rather than a zero size.
  const QSize size(std::max(DibWidth(picture_), 1), std::max(DibHeight(picture_), 1));
  if (this->size() != size) setFixedSize(size);
}

void TDibView::paintEvent(QPaintEvent*) {
  FitToPicture();
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  DrawDib(p, 0, 0, DibWidth(picture_), DibHeight(picture_), picture_, 0, 0, DibWidth(picture_),
          DibHeight(picture_), true);
}
