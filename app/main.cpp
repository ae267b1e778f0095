#include <cstdio>

#include <QApplication>
#include <QGuiApplication>

#include "app/ArtResources.h"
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
    // Our words only: Qt would take -platform, -reverse and the like out of
    // the arguments (and even act on them), so it sees just the program name.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return RunHeadless(args);
  }
  // Without a display Qt would abort with a long story; one line says it.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    fprintf(stderr,
            "zintara: there is no display to show the window on; start it on a virtual one with "
            "xvfb-run -s '-screen 0 1280x1024x24' zintara, or render headless with zintara render\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(ProgramTitle());
  QApplication::setWindowIcon(ProgramIcon());
  TMainForm form;
  // zintara DESIGN.json starts the window with that design.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1) form.OpenDesignFile(args[1]);
  form.show();
  return QApplication::exec();
}
