// The "Change size" dialog: a new picture size, coupled to the old aspect on
// request, and whether the envelope (and so the lettering) scales along.
#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

class TResizeForm : public QDialog {
  Q_OBJECT
 public:
  explicit TResizeForm(QWidget* parent = nullptr);

  // Shows the current size; the proportion of the coupling is taken from it.
  void Prepare(int width, int height);
  int NewWidth() const;
  int NewHeight() const;
  bool ScaleFont() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BreitEditChange();
  void HochEditChange();

  QSpinBox* breitEdit_;
  QSpinBox* hochEdit_;
  QCheckBox* sverhCheck_;
  QCheckBox* skalFont_;
  bool updating_ = false;
  int origWidth_ = 1, origHeight_ = 1;
};
