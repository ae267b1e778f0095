#include "app/MainForm.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/Version.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(ProgramTitle());
  resize(kWidth, kHeight);
}

TMainForm::~TMainForm() = default;

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  // Centre on the screen the window opens on, once; later the user decides.
  if (const QScreen* screen = this->screen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}
