// The result page, saving and copying the picture, and undo.
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include "app/DibView.h"
#include "app/GalleryBox.h"
#include "app/MainForm.h"
#include "app/PrintForm.h"
#include "app/WorkArea.h"
#include "image/DibImage.h"
#include "render/RenderDesign.h"

namespace {

// Both sides of every image comparison pass through this, so images are compared by pixels in one
// format whatever format the file loader, clipboard or DIB conversion produced.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Drives a real TMainForm through its widgets by object name. The form's dialogs are answered by
// the callbacks from Dialogs, which read the fields that each test sets.
class TestResult : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainForm> form;
  // saveFile is the path handed back by the save dialog, and saveFilter is the file type reported
  // as chosen.
  QString saveFile, saveFilter;
  // Every message passed to the form's tell callback, in order; an empty list means nothing went
  // wrong.
  QStringList told;
  // Called for each modal dialog the form executes; when it is unset, exec returns 0, the value of
  // QDialog::Rejected.
  std::function<int(QDialog&)> execDialog;

  TDialogs Dialogs() {
    TDialogs d;
    d.chooseColour = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
    d.chooseOpenFile = [](QWidget*, const QString&, const QString&) { return QString(); };
    // Reports saveFilter as the chosen type and returns saveFile only if the offered filter string
    // contains saveFilter; otherwise it returns an empty name.
    d.chooseSaveFile = [this](QWidget*, const QString&, const QString& filter, QString* selected) {
      if (selected) *selected = saveFilter;
      return filter.contains(saveFilter) ? saveFile : QString();
    };
    // Every confirmation is answered yes, so tests never stop at a question.
    d.confirm = [](QWidget*, const QString&, const QString&, QMessageBox::Icon) { return true; };
    d.tell = [this](QWidget*, const QString&, const QString& text, QMessageBox::Icon) { told << text; };
    d.exec = [this](QDialog& dialog) { return execDialog ? execDialog(dialog) : 0; };
    d.openUrl = [](const QUrl&) { return true; };
    return d;
  }
  // Each call replaces any earlier form, then waits until the window is active and rendering has
  // begun; qFatal ends the run if either wait times out. Call it before W or Picture, which use
  // form.
  TMainForm& Shown() {
    form = std::make_unique<TMainForm>(Dialogs());
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()) || !QTest::qWaitFor([&] { return form->RenderStarted(); }))
      qFatal("no window");
    return *form;
  }
  // Looks a widget up by object name; a missing name ends the run with its name instead of a null
  // pointer crash later.
  template <typename T>
  T* W(const char* name) {
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no %s", name);
    return w;
  }
  QImage Picture() { return Rgb(DibToQImage(form->ResultDib())); }
  // Switches PageControl3 to its second tab, where the result view lives.
  void ShowResultPage() { W<QTabWidget>("PageControl3")->setCurrentIndex(1); }

 private slots:
  // Qt Test calls init before each test function, so one test's filter, messages or dialog hook
  // never reach the next.
  void init() {
    saveFilter = QStringLiteral("PNG image (*.png)");
    told.clear();
    execDialog = nullptr;
  }
  // Destroys the form after each test, so every test starts from a fresh window.
  void cleanup() { form.reset(); }

  void resultPageShowsThePictureAtItsSizeAndDragsIt() {
    TMainForm& f = Shown();
    ShowResultPage();
    auto* box = W<TDibView>("ErgPaintBox");
    auto* area = W<QScrollArea>("ErgScrollBox");
    // The view takes the size of the picture, which starts at 450 x 200.
    QTRY_COMPARE(box->size(), QSize(450, 200));
    // A small picture sits at the top left and does not move.
    TDesign small = f.ReadDesign();
    // A picture this small fits the view, so a drag must scroll nothing and the view must stay at
    // the top left.
    ResizeDesign(small, 120, 60);
    f.WriteDesign(small);
    QTRY_COMPARE(box->size(), QSize(120, 60));
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(box, QPoint(20, 40));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(20, 40));
    QCOMPARE(area->horizontalScrollBar()->value(), 0);
    QCOMPARE(box->pos(), QPoint(0, 0));

    TDesign d = f.ReadDesign();
    ResizeDesign(d, 2000, 900);
    f.WriteDesign(d);
    QTRY_COMPARE(box->size(), QSize(2000, 900));
    // Once the picture is larger than the view, the pointing-hand cursor marks it as draggable.
    QCOMPARE(box->cursor().shape(), Qt::PointingHandCursor);
    // Pressing and moving left shows more of the right of the picture.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(box, QPoint(200, 150));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 150));
    // The mouse moved by (-100, -50), so the scroll bars move by +100 and +50: the picture follows
    // the hand.
    QCOMPARE(area->horizontalScrollBar()->value(), 100);
    QCOMPARE(area->verticalScrollBar()->value(), 50);
    // The scroll bars clamp a drag beyond the picture.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 200));
    // This move would need a scroll of 5300; the bar stops at its maximum.
    QTest::mouseMove(box, QPoint(-5000, 200));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-5000, 200));
    QCOMPARE(area->horizontalScrollBar()->value(), area->horizontalScrollBar()->maximum());
  }

  void savesInEveryCommonFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("exact");
    QTest::newRow("png") << QStringLiteral("a.png") << QStringLiteral("PNG image (*.png)") << true;
    QTest::newRow("bmp") << QStringLiteral("a.bmp") << QStringLiteral("Windows bitmap (*.bmp)") << true;
    // JPEG is lossy, so only the size is checked for it, not the pixels.
    QTest::newRow("jpeg") << QStringLiteral("a.jpg") << QStringLiteral("JPEG image (*.jpg *.jpeg)") << false;
    // With no suffix in the name, the file type comes from the chosen filter, so the file is
    // expected as b.bmp.
    QTest::newRow("no extension: the chosen type's")
        << QStringLiteral("b") << QStringLiteral("Windows bitmap (*.bmp)") << true;
  }
  void savesInEveryCommonFormat() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(bool, exact);
    QTemporaryDir dir;
    Shown();
    ShowResultPage();
    // The file goes into the temporary folder, which is removed when dir goes out of scope at the
    // end of the test.
    saveFile = dir.filePath(name);
    saveFilter = filter;
    W<QPushButton>("SaveAsButton")->click();
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    // Mirrors the suffix rule: a name without a suffix is expected with .bmp appended, which holds
    // because the only such row picks the bitmap filter.
    const QString written =
        QFileInfo(saveFile).suffix().isEmpty() ? saveFile + QStringLiteral(".bmp") : saveFile;
    const QImage back(written);
    QCOMPARE(back.size(), QSize(450, 200));
    if (exact) QCOMPARE(Rgb(back), Picture());
  }

  void savesTheLetteringAloneAsATransparentPng() {
    QTemporaryDir dir;
    TMainForm& f = Shown();
    saveFile = dir.filePath(QStringLiteral("clear.png"));
    saveFilter = QStringLiteral("Transparent PNG: the lettering alone (*.png)");
    W<QPushButton>("SaveAsButton")->click();
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    const QImage back(saveFile);
    QCOMPARE(back.size(), QSize(450, 200));
    // The top-left pixel is fully transparent, so no background is filled in.
    QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
    // The saved file must equal RenderTransparent of the current design and textures, compared in
    // ARGB32.
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), RenderTransparent(f.ReadDesign(), f.Textures()));
  }

  void aFailedSaveKeepsTheOldFileAndSaysWhy() {
    QTemporaryDir dir;
    Shown();
    // This suffix names no image format; the default PNG filter from init makes the dialog return
    // this path.
    saveFile = dir.filePath(QStringLiteral("keep.nosuchformat"));
    QFile keep(saveFile);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("precious");
    keep.close();
    // The save-as shortcut is expected to reach the same save path as the button.
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(told.size(), 1);
    // Exactly one message comes back, and it must name the file so the user knows which save
    // failed.
    QVERIFY2(told[0].contains(QStringLiteral("keep.nosuchformat")), qPrintable(told[0]));
    QVERIFY(keep.open(QIODevice::ReadOnly));
    // The file written beforehand must still hold its bytes, so a failed save leaves the old file
    // in place.
    QCOMPARE(keep.readAll(), QByteArray("precious"));
  }

  // The print button hands the finished picture to the print dialog.
  void printButtonOpensThePrintDialogWithThePicture() {
    TMainForm& f = Shown();
    ShowResultPage();
    QStringList titles;
    QImage handed;
    // Records every dialog's title, takes the picture from a print form, and rejects the dialog so
    // nothing is printed.
    execDialog = [&](QDialog& d) {
      titles << d.windowTitle();
      if (auto* print = qobject_cast<TPrintForm*>(&d)) handed = Rgb(DibToQImage(print->PrintDib()));
      return int(QDialog::Rejected);
    };
    W<QPushButton>("PrintButton")->click();
    // Exactly one dialog is opened, and it is the print dialog.
    QCOMPARE(titles, QStringList{QStringLiteral("Print picture...")});
    QCOMPARE(handed, Picture());
    QVERIFY(f.PrintDialog());
  }

  void copyPutsThePictureOnTheClipboard() {
    Shown();
    ShowResultPage();
    // Clearing the clipboard before each route means the second check cannot pass on the first
    // route's image.
    QGuiApplication::clipboard()->clear();
    W<QPushButton>("CopyButton")->click();
    QCOMPARE(Rgb(QGuiApplication::clipboard()->image()), Picture());
    QGuiApplication::clipboard()->clear();
    // The view gets the focus so the standard Copy key sequence reaches it.
    W<QWidget>("ErgPaintBox")->setFocus();
    QTest::keySequence(W<QWidget>("ErgPaintBox"), QKeySequence::Copy);
    QCOMPARE(Rgb(QGuiApplication::clipboard()->image()), Picture());
  }

  // A picture of the result page for looking at: a picture larger than the view.
  void screenshotOfTheResultPage() {
    const QString dir = qEnvironmentVariable("ZINTARA_SCREENSHOTS");
    // Runs only when the environment variable names a folder; otherwise the test is skipped.
    if (dir.isEmpty()) QSKIP("set ZINTARA_SCREENSHOTS to a folder");
    TMainForm& f = Shown();
    TDesign d = f.ReadDesign();
    ResizeDesign(d, 1200, 520);
    d.settings.text.lines = {QStringLiteral("Save"), QStringLiteral("and print")};
    d.settings.text.align = TAlign::Centred;
    d.settings.bevel.on = true;
    d.settings.shadow.on = true;
    d.settings.shadow.softness = 8;
    d.settings.frame.style = TFrameStyle::Raised;
    f.WriteDesign(d);
    ShowResultPage();
    // Gives the event loop 50 ms before the drag and the grab.
    QTest::qWait(50);
    auto* box = W<TDibView>("ErgPaintBox");
    // The drag moves the view by (150, 100) so the shot shows a scrolled picture.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(box, QPoint(250, 200));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(250, 200));
    f.grab().save(dir + QStringLiteral("/result-page.png"));
  }

  // Each finished action is one step; undo and redo give back the exact
  // earlier pictures.
  void undoAndRedoStepThroughEveryAction() {
    TMainForm& f = Shown();
    // A short debounce interval lets bursts of edits close into steps quickly.
    f.SetDebounceInterval(20);
    // Index 0 holds the starting state; record appends one entry per finished action, so entry i
    // is the state after i steps.
    QList<QImage> pictures{Picture()};
    QList<TDesign> designs{f.ReadDesign()};
    auto record = [&] {
      pictures << Picture();
      designs << f.ReadDesign();
    };
    // Typing: a burst is one step.
    auto* memo = W<QPlainTextEdit>("Memo1");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" and more"));
    // The typed characters must close into a single step once the debounce timer fires.
    QTRY_COMPARE(f.UndoStack()->count(), 1);
    record();
    // A preset click.
    W<QTabWidget>("PageControl1")->setCurrentWidget(W<QWidget>("TabSheet4"));
    auto* gallery = W<TGalleryBox>("VFormPaint");
    // A click on cell 8 applies that preset as one step.
    QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->CellRect(8).center());
    record();
    // A drag.
    auto* area = W<TWorkArea>("PaintBox1");
    // A press, two moves and a release are expected to make one step, not one per move.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(area, QPoint(210, 110));
    QTest::mouseMove(area, QPoint(230, 120));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(230, 120));
    record();
    // A resize.
    TDesign bigger = f.ReadDesign();
    ResizeDesign(bigger, 600, 260);
    f.WriteDesign(bigger);
    record();
    // Four actions give four steps.
    QCOMPARE(f.UndoStack()->count(), 4);

    // After k undos the state must equal entry size - 1 - k, so with five entries i runs 3, 2, 1,
    // 0.
    for (int i = pictures.size() - 2; i >= 0; --i) {
      QTest::keySequence(form.get(), QKeySequence::Undo);
      QCOMPARE(f.ReadDesign(), designs[i]);
      QCOMPARE(Picture(), pictures[i]);
    }
    // With every step undone, the undo button is disabled.
    QVERIFY(!W<QToolButton>("UndoActionBtn")->isEnabled());
    for (int i = 1; i < pictures.size(); ++i) {
      // Ctrl+Shift+Z is used as redo here; each press must bring back the next recorded state
      // exactly.
      QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
      QCOMPARE(f.ReadDesign(), designs[i]);
      QCOMPARE(Picture(), pictures[i]);
    }
    QCOMPARE(f.UndoStack()->count(), 4);  // undo itself adds no steps
  }

  // Steps still waiting for the timer are finished by undo, not lost.
  void undoFinishesAPendingBurstFirst() {
    TMainForm& f = Shown();
    // A checkbox click is recorded at once as one step.
    W<QCheckBox>("SchattenCheck")->click();
    QCOMPARE(f.UndoStack()->count(), 1);
    // A spin box change starts Timer1 and is not yet a step.
    W<QSpinBox>("SDeckEd")->setValue(60);
    QVERIFY(W<QTimer>("Timer1")->isActive());
    f.Undo();  // the density step is recorded, then undone
    QCOMPARE(f.UndoStack()->count(), 2);
    // Density goes back to 15, its value before the change, while the shadow stays on because the
    // checkbox step is not undone.
    QCOMPARE(f.ReadDesign().settings.shadow.density, 15);
    QVERIFY(f.ReadDesign().settings.shadow.on);
    f.Redo();
    QCOMPARE(f.ReadDesign().settings.shadow.density, 60);
  }
};

// QTEST_MAIN creates the application object and runs every private slot of TestResult as a test.
QTEST_MAIN(TestResult)
#include "tst_result.moc"
