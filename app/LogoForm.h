// The splash window: the program's picture, borderless and centred, shown
// while the texture gallery loads.
#pragma once

#include <QWidget>

class QLabel;

class TLogoForm : public QWidget {
  Q_OBJECT
 public:
  // Sized to its picture (kSplashSize should the picture be missing).
  explicit TLogoForm(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* image_;  // "Image1": the picture, filling the window
};
