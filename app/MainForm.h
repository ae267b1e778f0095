// The main window: owns the design being made and every working picture.
#pragma once

#include <QMainWindow>

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 648;
  static constexpr int kHeight = 577;

  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool centred_ = false;
};
