// A paint box that shows one picture at its own size: the own-texture
// preview and the result page. It takes the picture's size whenever it
// paints, so a scroll box around it offers scroll bars for a large picture.
#pragma once

#include <QWidget>

#include "model/Dib.h"

class TDibView : public QWidget {
  Q_OBJECT
 public:
  explicit TDibView(QWidget* parent = nullptr);
  // The picture is borrowed: its holder keeps it alive while it is shown.
  void SetPicture(const TDib& picture);
  const TDib& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitToPicture();
  TDib picture_;
};
