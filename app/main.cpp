#include <cstdio>

#include <QApplication>
#include <QGuiApplication>

#include "app/Cli.h"
#include "app/MainForm.h"
#include "app/Version.h"
#include "image/Rastiq.h"

namespace {
// The headless commands print only their own words; Qt's warnings about the
// desktop environment (no runtime folder, no display) would only confuse.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", qPrintable(text));
}
}  // namespace

int main(int argc, char** argv) {
  KeepPictureMemory();
  if (IsHeadlessCommand(argc, argv)) {
    // Fonts and image plugins need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ZINTARA_VERBOSE")) qInstallMessageHandler(QuietHandler);
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunHeadless(args);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(ProgramTitle());
  TMainForm form;
  // zintara DESIGN.json starts the window with that design.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1) form.OpenDesignFile(args[1]);
  form.show();
  return QApplication::exec();
}
