/*
 * Turns page and picture sizes into rectangles for the print preview and the printed page, and
 * keeps the two user-defined percentages in aspect. PreviewPageRect scales a page into a preview
 * box; PrintPictureSize and PrintPicturePos feed PlacePrintPicture, the picture's final rectangle.
 * CouplePercents edits TPrintSettings in place through HeightFor, WidthFor and ToPercent. No state
 * is kept between calls.
 */
#include "app/PrintLayout.h"

#include <cmath>
#include <cstdint>

namespace {

bool Positive(QSize s) { return s.width() > 0 && s.height() > 0; }

// A percentage as the spin edit takes it: rounded half to even, within 1 ... 100.
int ToPercent(double v) {
  if (!(v >= kMinPrintPercent)) return kMinPrintPercent;  // NaN too
  if (v > kMaxPrintPercent) return kMaxPrintPercent;
  return int(std::nearbyint(v));
}

bool OutOfRange(double v) { return v > kMaxPrintPercent || v < kMinPrintPercent; }

// The height percentage that keeps the aspect for a width percentage, and back.
double HeightFor(int widthPercent, QSize picture, QSize page) {
  // Picture 200 x 100 on a page 1000 x 2000 at width 50: (100 * 50 / 200) * 1000 / 2000 = 12.5,
  // which ToPercent rounds to 12; 500 px wide means 250 px high, 12.5 % of 2000.
  return (double(picture.height()) * widthPercent / picture.width()) * page.width() / page.height();
}
double WidthFor(int heightPercent, QSize picture, QSize page) {
  return (double(picture.width()) * heightPercent / picture.height()) * page.height() / page.width();
}

}  // namespace

QRect PreviewPageRect(QSize box, QSize page) {
  if (!Positive(box) || !Positive(page)) return {};
  // 64-bit, so the product of two int sides cannot overflow. Box 200 x 150, page 300 x 200: 200 x
  // 133 at (0, 8).
  int64_t pageW, pageH;
  if (page.height() < page.width()) {
    pageW = box.width();
    pageH = pageW * page.height() / page.width();
  } else {
    pageH = box.height();
    pageW = pageH * page.width() / page.height();
  }
  return QRect(int((box.width() - pageW) / 2), int((box.height() - pageH) / 2), int(pageW), int(pageH));
}

QSize PrintPictureSize(QSize pageSize, QSize picture, const TPrintSettings& s) {
  if (!Positive(pageSize) || !Positive(picture)) return {0, 0};
  const int64_t pageW = pageSize.width(), pageH = pageSize.height();
  const int64_t wp = picture.width(), hp = picture.height();
  if (!s.useFull) {
    return QSize(int(std::nearbyint(double(s.widthPercent) * double(pageW) / 100.0)),
                 int(std::nearbyint(double(s.heightPercent) * double(pageH) / 100.0)));
  }
  if (!s.keepAspect) return pageSize;
  // Picture 200 x 400 on page 1000 x 1000: the full width would need 2000 high, more than 1000, so
  // the height limits and the size is 500 x 1000.
  if (pageH < pageW * hp / wp) return QSize(int(pageH * wp / hp), int(pageH));
  return QSize(int(pageW), int(pageW * hp / wp));
}

QPoint PrintPicturePos(const QRect& page, QSize pictureSize, bool centred) {
  if (!centred) return page.topLeft();
  return QPoint(page.left() + (page.width() - pictureSize.width()) / 2,
                page.top() + (page.height() - pictureSize.height()) / 2);
}

QRect PlacePrintPicture(const QRect& page, QSize picture, const TPrintSettings& settings) {
  const QSize size = PrintPictureSize(page.size(), picture, settings);
  return QRect(PrintPicturePos(page, size, settings.centred), size);
}

bool CouplePercents(TPrintSettings& s, TPercentEdited edited, QSize picture, QSize page) {
  if (!s.keepAspect || !Positive(picture) || !Positive(page)) return false;
  const TPrintSettings before = s;
  if (edited == TPercentEdited::Width) {
    const double v = HeightFor(s.widthPercent, picture, page);
    s.heightPercent = ToPercent(v);
    // Picture 100 x 400, page 1000 x 1000, width 50: the height would be 200, is limited to 100,
    // and the width then follows as 25.
    if (OutOfRange(v)) s.widthPercent = ToPercent(WidthFor(s.heightPercent, picture, page));
  } else {
    const double v = WidthFor(s.heightPercent, picture, page);
    s.widthPercent = ToPercent(v);
    if (OutOfRange(v)) s.heightPercent = ToPercent(HeightFor(s.widthPercent, picture, page));
  }
  return s != before;
}
