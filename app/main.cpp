#include <QApplication>

#include "app/MainForm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quobrell Zintara 2.0"));
  TMainForm form;
  form.show();
  return QApplication::exec();
}
