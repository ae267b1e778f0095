#include <QApplication>
#include <QGuiApplication>

#include "app/Cli.h"
#include "app/MainForm.h"

int main(int argc, char** argv) {
  if (IsHeadlessCommand(argc, argv)) {
    // Fonts and image plugins need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunHeadless(args);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quobrell Zintara 2.0"));
  TMainForm form;
  form.show();
  return QApplication::exec();
}
