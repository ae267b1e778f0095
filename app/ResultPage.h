// The page "Save and print": the finished picture at its own size, dragged
// with the mouse to scroll, and the ways of taking it out of the program.
#pragma once

#include <QWidget>

#include "model/Dib.h"

class QPushButton;
class QScrollArea;
class TDibView;

class TResultPage : public QWidget {
  Q_OBJECT
 public:
  explicit TResultPage(QWidget* parent = nullptr);

  // The picture shown; borrowed, the window keeps it alive.
  void SetPicture(const TDib& picture);
  TDibView* PaintBox() const { return ergPaintBox_; }
  QScrollArea* ScrollBox() const { return ergScrollBox_; }
  QPushButton* SaveAsButton() const { return saveAsButton_; }
  QPushButton* CopyButton() const { return copyButton_; }
  // Adds a button to the row of buttons (the print button).
  void AddButton(QPushButton* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* ergScrollBox_;
  TDibView* ergPaintBox_;
  QPushButton* saveAsButton_;
  QPushButton* copyButton_;
  QWidget* buttonRow_;
  // The drag: where it started, and the scroll positions then.
  bool resultDragging_ = false;
  QPoint resultDown_;
  int resultScrollX_ = 0, resultScrollY_ = 0;
};
