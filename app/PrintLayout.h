// Where a printed picture goes on its page: the arithmetic the print dialog's
// preview, the print job and the PDF writer share, free of widgets.
#pragma once

#include <QRect>
#include <QSize>

// The choices of the print dialog, with its start values.
struct TPrintSettings {
  bool useFull = true;     // "Use page fully"; false: "User-defined"
  int widthPercent = 50;   // "Width in %:", of the page width
  int heightPercent = 50;  // "Height in %:", of the page height
  bool keepAspect = true;  // "Maintain aspect ratio"
  bool centred = true;     // "Centered output"; false: top-left corner

  bool operator==(const TPrintSettings& o) const {
    return useFull == o.useFull && widthPercent == o.widthPercent && heightPercent == o.heightPercent &&
           keepAspect == o.keepAspect && centred == o.centred;
  }
  bool operator!=(const TPrintSettings& o) const { return !(*this == o); }
};

inline constexpr int kMinPrintPercent = 1;
inline constexpr int kMaxPrintPercent = 100;

// The page (pw x ph) shrunk into a preview box: a page wider than high fills
// the box's width, any other its height; the other side follows in proportion
// (truncated) and the rectangle is centred. Empty when a size is not positive.
QRect PreviewPageRect(QSize box, QSize page);

// The printed picture's size on a page rectangle of pageSize. "Use page fully"
// fills the page, or with keepAspect its width or height, whichever the
// picture reaches first (truncated); "User-defined" takes the percentages of
// the page's sides, rounded half to even (keepAspect acts only through
// CouplePercents there). Empty for an empty page or picture.
QSize PrintPictureSize(QSize pageSize, QSize picture, const TPrintSettings& settings);

// The picture's top-left corner: centred on the page rectangle (truncated) or
// at its top-left corner.
QPoint PrintPicturePos(const QRect& page, QSize pictureSize, bool centred);

// Size and position together: where the picture lands on the page rectangle.
QRect PlacePrintPicture(const QRect& page, QSize picture, const TPrintSettings& settings);

enum class TPercentEdited { Width, Height };

// Keeps the printed picture's aspect when one percentage was edited (only
// with keepAspect): the other follows through the picture's and the page's
// proportions, rounded half to even and kept within 1 ... 100. When it had to
// be limited, the edited one is corrected once to follow the limited value;
// never more, so a picture too long for any pair of whole percentages cannot
// make the two fields chase each other. Returns true when a value changed.
bool CouplePercents(TPrintSettings& settings, TPercentEdited edited, QSize picture, QSize page);
