// The main window driven as a user drives it: real widgets found by name,
// real mouse and key events, the passes of the render driver counted.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/GalleryBox.h"
#include "app/MainForm.h"
#include "app/ResizeForm.h"
#include "app/SurfaceFrame.h"
#include "app/WorkArea.h"
#include "designfile/DesignFile.h"
#include "image/DibImage.h"
#include "image/Rastiq.h"
#include "render/RenderDesign.h"
#include "surface/Gallery.h"

namespace {

// Scripted answers for every dialog the window opens, and a log of its messages.
struct TScript {
  // An empty optional plays a cancelled colour dialog.
  std::optional<QColor> colour;
  // Empty names play cancelled file choosers; saveFilter is reported as the chosen filter when the
  // caller asks for one.
  QString openFile, saveFile, saveFilter;
  bool confirmAnswer = true;
  // Each question asked and each message told, as "title|text", in order.
  QStringList confirmed, told;
  // Dialogs run through exec are rejected unless a test installs its own answer.
  std::function<int(QDialog&)> exec = [](QDialog&) { return int(QDialog::Rejected); };

  // The lambdas capture this, so the TScript must keep its address while a form uses them; init
  // assigns a new TScript into the same member instead of replacing the object.
  TDialogs Dialogs() {
    TDialogs d;
    d.chooseColour = [this](QWidget*, const QColor&) { return colour; };
    d.chooseOpenFile = [this](QWidget*, const QString&, const QString&) { return openFile; };
    d.chooseSaveFile = [this](QWidget*, const QString&, const QString&, QString* selected) {
      if (selected) *selected = saveFilter;
      return saveFile;
    };
    d.confirm = [this](QWidget*, const QString& title, const QString& text, QMessageBox::Icon) {
      confirmed << title + QLatin1Char('|') + text;
      return confirmAnswer;
    };
    d.tell = [this](QWidget*, const QString& title, const QString& text, QMessageBox::Icon) {
      told << title + QLatin1Char('|') + text;
    };
    d.exec = [this](QDialog& dialog) { return exec(dialog); };
    d.openUrl = [](const QUrl&) { return true; };
    return d;
  }
};

// Looks a widget up by object name under root, a dialog included, and aborts the run when it is
// missing.
template <typename T>
T* Find(QWidget* root, const char* name) {
  T* w = root->findChild<T*>(QLatin1String(name));
  if (!w) qFatal("no %s", name);
  return w;
}

// Only width * 3 bytes of each row are compared, three per pixel, so bytes past a row's last pixel
// do not count; a size mismatch or a picture without bits never matches.
bool SamePixels(const TDib& a, const TDib& b) {
  if (DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b) || !a.Bits || !b.Bits) return false;
  for (int y = 0; y < DibHeight(a); ++y)
    if (std::memcmp(DibLine(a, y), DibLine(b, y), size_t(DibWidth(a)) * 3) != 0) return false;
  return true;
}

// The work area as painted, against the picture it shows.
bool CanvasShows(const QImage& canvas, const TDib& picture) {
  // Both sides go to RGB32 so only pixel values decide.
  const QImage expected = DibToQImage(picture).convertToFormat(QImage::Format_RGB32);
  return canvas.convertToFormat(QImage::Format_RGB32) == expected;
}

}  // namespace

class TestMainForm : public QObject {
  Q_OBJECT

  TScript script;
  // Declared after script, so it is destroyed first and never outlives the answers its dialogs
  // call.
  std::unique_ptr<TMainForm> form;

  // A shown window whose first pass has run.
  TMainForm& Shown() {
    // qFatal in place of QVERIFY, which returns without a value and cannot end a function
    // returning a reference; the first pass may take up to 5 seconds.
    form = std::make_unique<TMainForm>(script.Dialogs());
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) qFatal("not active");
    if (!QTest::qWaitFor([&] { return form->RenderStarted(); }, 5000)) qFatal("no first pass");
    return *form;
  }
  template <typename T>
  T* W(const char* name) {
    return Find<T>(form.get(), name);
  }
  QTimer* Timer() { return W<QTimer>("Timer1"); }
  void SaveShot(const QString& name) {
    // Saves only when ZINTARA_SCREENSHOTS is set; otherwise the call does nothing.
    const QString dir = qEnvironmentVariable("ZINTARA_SCREENSHOTS");
    if (!dir.isEmpty()) form->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

 private slots:
  // A fresh script per test: no leftover answers, logs or exec handler.
  void init() { script = TScript(); }
  void cleanup() {
    script.confirmAnswer = true;
    form.reset();
  }

  void opensTitledSizedAndCentred() {
    TMainForm& f = Shown();
    QCOMPARE(f.windowTitle(), QStringLiteral("Quobrell Zintara 2.0"));
    QCOMPARE(f.size(), QSize(TMainForm::kWidth, TMainForm::kHeight));
    const QPoint screenCentre = f.screen()->availableGeometry().center();
    QVERIFY((f.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
  }

  // Every control of the effect tabs with its start value; the names are the
  // ones tests, screen readers and the design use.
  void startsWithEveryStartValue() {
    Shown();
    QCOMPARE(W<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("Quobrell\nZaZ"));
    auto* fonts = W<QComboBox>("FontList");
    // findText gives -1 when the font is not installed, and the list then starts on entry 0.
    const int arialBlack = fonts->findText(QStringLiteral("Arial Black"));
    QCOMPARE(fonts->currentIndex(), arialBlack >= 0 ? arialBlack : 0);
    QCOMPARE(form->ReadDesign(), DefaultDesign());  // "Arial Black" stays the memo's font either way
    const struct {
      const char* name;
      int value;
    } spins[] = {{"StarkEd", 20},   {"AnzahlEd", 5},  {"KWinkEd", -45}, {"KBreiteEd", 100},
                 {"KLichtEd", 100}, {"SDeckEd", 15},  {"SWeichEd", 0},  {"SRightEd", 10},
                 {"SBottomEd", 10}, {"RBreitEd", 20}, {"RHochEd", 75}};
    for (const auto& s : spins) QCOMPARE(W<QSpinBox>(s.name)->value(), s.value);
    QCOMPARE(W<QDoubleSpinBox>("SpiralEd")->value(), 1.5);
    QCOMPARE(W<QComboBox>("Profil1Box")->currentText(), QStringLiteral("Convex"));
    QCOMPARE(W<QComboBox>("SRichtBox")->currentText(), QStringLiteral("0\u00b0"));
    QCOMPARE(W<QComboBox>("AusrichtBox")->currentText(), QStringLiteral("Left justified"));
    QVERIFY(W<QCheckBox>("KQualCheck")->isChecked());
    QVERIFY(W<QRadioButton>("MoveCheck")->isChecked());
    QVERIFY(W<QRadioButton>("NoDeform")->isChecked());
    QVERIFY(!W<QSpinBox>("RHochEd")->isEnabled());
    QVERIFY(!W<QPushButton>("RColorBtn")->isEnabled());
    QCOMPARE(W<QPushButton>("SColorBtn")->text(), QStringLiteral("Select &colour"));
    // Controls without a caption carry an accessible name.
    for (const char* name : {"PaintBox1", "SColorShape", "RColorShape", "Memo1", "FontList", "FettBtn"})
      QVERIFY2(!W<QWidget>(name)->accessibleName().isEmpty(), name);
  }

  // Every control can be reached with Tab and is found by a name.
  void everyControlIsReachableByKeyboardAndNamed() {
    Shown();
    QStringList missing;
    // Every descendant is walked, but only the control kinds below are judged.
    for (QWidget* w : form->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                           qobject_cast<TGalleryBox*>(w) || qobject_cast<TWorkArea*>(w);
      // Qt's own helpers are recognised by a qt_ name on the widget or its parent; widgets without
      // a parent are skipped too.
      if (!control || w->objectName().startsWith(QLatin1String("qt_")) || !w->parentWidget() ||
          w->parentWidget()->objectName().startsWith(QLatin1String("qt_")))
        continue;  // Qt's own parts (tab bar scrollers, spin box line edits)
      const bool named = !w->objectName().isEmpty() || !w->accessibleName().isEmpty();
      // A control fails when Tab cannot reach it or when it has neither an object name nor an
      // accessible name; all failures are gathered and reported in one message.
      if (!(w->focusPolicy() & Qt::TabFocus) || !named)
        missing << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                 QLatin1String(w->metaObject()->className()));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
  }

  // The first paint runs the first pass, and the work area shows exactly the
  // picture the headless renderer makes of the same design.
  void firstPaintRendersTheDesignOnce() {
    TMainForm& f = Shown();
    QCOMPARE(f.PassCount(), 1);
    TTextureSet none;
    // The same design rendered outside the window with no textures must match byte for byte, and
    // the painted work area must show that picture.
    const TDibOwner expected = RenderDesign(f.ReadDesign(), none);
    QVERIFY(SamePixels(f.ResultDib(), *expected));
    QVERIFY(CanvasShows(W<TWorkArea>("PaintBox1")->Canvas(), f.ResultDib()));
    SaveShot(QStringLiteral("main-text"));
  }

  void typingBeforeTheFirstPaintRendersNothing() {
    // Built but not shown: edits change the memo but start neither Timer1 nor a pass.
    form = std::make_unique<TMainForm>(script.Dialogs());
    auto* memo = W<QPlainTextEdit>("Memo1");
    memo->selectAll();
    // selectAll then typing replaces the start text, so the first pass sees only "Hi".
    QTest::keyClicks(memo, QStringLiteral("Hi"));
    QVERIFY(!Timer()->isActive());
    QCOMPARE(form->PassCount(), 0);
    form->show();
    // Showing alone brings the first pass.
    QTRY_COMPARE(form->PassCount(), 1);
    QCOMPARE(form->ReadDesign().settings.text.lines, QStringList{QStringLiteral("Hi")});
    // From now on typing is debounced.
    QTest::keyClicks(memo, QStringLiteral("!"));
    QVERIFY(Timer()->isActive());
    QCOMPARE(form->PassCount(), 1);
  }

  // Each row: how the control is changed, with the effect switched on or off
  // first, and whether that renders at once, restarts the timer, or neither.
  void changeHandlers_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("switchOn");  // a check box or radio button clicked first, or empty
    QTest::addColumn<int>("passes");
    QTest::addColumn<bool>("timer");
    // Rows are named from the control and the switch, as "StarkEd after SinDeform" or "StarkEd
    // alone".
    auto row = [](const char* control, const char* on, int passes, bool timer) {
      QTest::newRow(
          (QByteArray(control) + (*on ? QByteArray(" after ") + on : QByteArray(" alone"))).constData())
          << QString::fromLatin1(control) << QString::fromLatin1(on) << passes << timer;
    };
    // StarkEd alone changes nothing, but after SinDeform its step restarts Timer1 without a pass.
    // SRichtBox, though a combo box, is debounced like the spin boxes once shadows are on.
    row("AusrichtBox", "", 1, false);
    row("FettBtn", "", 1, false);
    row("KursivBtn", "", 1, false);
    row("SinDeform", "", 1, false);
    row("StarkEd", "", 0, false);
    row("StarkEd", "SinDeform", 0, true);
    row("AnzahlEd", "RandDeform", 0, true);
    row("KanteCheck", "", 1, false);
    row("KWinkEd", "", 0, false);
    row("KWinkEd", "KanteCheck", 0, true);
    row("KLichtEd", "KanteCheck", 0, true);
    row("Profil1Box", "", 0, false);
    row("Profil2Box", "KanteCheck", 1, false);
    row("BkGnd1", "", 0, false);
    row("BkGnd2", "KanteCheck", 1, false);
    row("Invers1Check", "KanteCheck", 1, false);
    row("KFixedWCheck", "KanteCheck", 1, false);
    row("KQualCheck", "KanteCheck", 1, false);
    row("SchattenCheck", "", 1, false);
    row("SDeckEd", "", 0, false);
    row("SWeichEd", "SchattenCheck", 0, true);
    row("SRightEd", "SchattenCheck", 0, true);
    row("SBottomEd", "SchattenCheck", 0, true);
    row("SRichtBox", "", 0, false);
    row("SRichtBox", "SchattenCheck", 0, true);
    row("RTextcheck", "", 0, false);
    row("RBreitEd", "", 0, false);
    row("SpiralEd", "", 0, false);
  }
  void changeHandlers() {
    QFETCH(QString, control);
    QFETCH(QString, switchOn);
    QFETCH(int, passes);
    QFETCH(bool, timer);
    TMainForm& f = Shown();
    if (!switchOn.isEmpty()) {
      f.findChild<QAbstractButton*>(switchOn)->click();
      // The switch's own pass is counted before this point, and stopping Timer1 leaves only the
      // control under test able to start it.
      Timer()->stop();
    }
    const int before = f.PassCount();
    QWidget* w = f.findChild<QWidget*>(control);
    QVERIFY(w);
    // One step per kind: spin boxes step up, combo boxes flip between entries 0 and 1, buttons are
    // clicked.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
      spin->stepUp();
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      button->click();
    }
    QCOMPARE(f.PassCount() - before, passes);
    QCOMPARE(Timer()->isActive(), timer);
  }

  void fontListSelectionRendersInThatFont() {
    TMainForm& f = Shown();
    auto* fonts = W<QComboBox>("FontList");
    // Any entry but the current one; the count 2 is the first pass plus this change.
    const int other = fonts->currentIndex() == 0 ? 1 : 0;
    fonts->setCurrentIndex(other);
    QCOMPARE(f.PassCount(), 2);
    QCOMPARE(f.ReadDesign().settings.text.fontName, fonts->itemText(other));
    QCOMPARE(W<QPlainTextEdit>("Memo1")->font().family(), fonts->itemText(other));
  }

  // A colour chosen while its effect is off is kept and used once it is on.
  void colourWhileTheEffectIsOffIsStoredNotRendered() {
    TMainForm& f = Shown();
    script.colour = QColor(10, 200, 30);
    W<QPushButton>("SColorBtn")->click();
    QCOMPARE(f.PassCount(), 1);
    QCOMPARE(f.ReadDesign().settings.shadow.colour, MakeColor(10, 200, 30));
    W<QCheckBox>("SchattenCheck")->click();
    QCOMPARE(f.PassCount(), 2);
    // With shadows on, a new colour renders at once.
    script.colour = QColor(1, 2, 3);
    W<QPushButton>("SColorBtn")->click();
    QCOMPARE(f.PassCount(), 3);
    script.colour.reset();  // cancelled: nothing
    W<QPushButton>("SColorBtn")->click();
    QCOMPARE(f.PassCount(), 3);
    QCOMPARE(f.ReadDesign().settings.shadow.colour, MakeColor(1, 2, 3));
  }

  // The bottom bar's image buttons: the about box, and leaving through the
  // closing question.
  void imageButtonsOpenTheAboutBoxAndLeave() {
    TMainForm& f = Shown();
    QStringList titles;
    // Records each dialog's title and accepts it in place of a real modal run.
    script.exec = [&](QDialog& d) {
      titles << d.windowTitle();
      return int(QDialog::Accepted);
    };
    // Without a position, QTest::mouseClick clicks the widget's centre.
    for (int i = 0; i < 2; ++i) QTest::mouseClick(W<QWidget>("ueberbtn"), Qt::LeftButton);
    QCOMPARE(titles, QStringList({QStringLiteral("Info"), QStringLiteral("Info")}));
    // Declining the closing question must keep the window open.
    script.confirmAnswer = false;
    QTest::mouseClick(W<QWidget>("EndeBtn"), Qt::LeftButton);
    QCOMPARE(script.confirmed.size(), 1);
    QVERIFY(f.isVisible());
  }

  // Writing a whole design runs exactly one pass, and reading it back gives it again.
  void writingADesignRendersOnce() {
    TMainForm& f = Shown();
    // Fields in every settings group and the envelope change, so ReadDesign has to give each one
    // back.
    TDesign d = DefaultDesign();
    d.settings.text.lines = {QStringLiteral("Written")};
    d.settings.text.bold = true;
    d.settings.text.align = TAlign::Right;
    d.settings.letters = {TSurfaceKind::Texture, MakeColor(9, 9, 9), 1, {}};
    d.settings.contour = {TContourMode::Sine, 30, 4};
    d.settings.bevel.on = true;
    d.settings.bevel.profile2 = TProfile::Flat;
    d.settings.shadow = {true, MakeColor(50, 60, 70), 80, 3, TShadowDirection::Right, -5, 7};
    d.settings.frame = {TFrameStyle::Flat, true, 30, 40, MakeColor(1, 1, 1)};
    d.settings.spiral = 2.5;
    d.envelope.top = {{10, 20}, {200, 5}, {400, 30}};
    const int before = f.PassCount();
    f.WriteDesign(d);
    // A valid design tells nothing; if something is told, its text is printed.
    QVERIFY2(script.told.isEmpty(), qPrintable(script.told.join(QLatin1Char('\n'))));
    QCOMPARE(f.PassCount(), before + 1);
    QVERIFY(!Timer()->isActive());
    QCOMPARE(f.ReadDesign(), d);
    QVERIFY(W<QSpinBox>("RHochEd")->isEnabled());
    // Rendered with the form's own textures, the design must match the window's picture exactly.
    const TDibOwner expected = RenderDesign(d, f.Textures());
    QVERIFY(SamePixels(f.ResultDib(), *expected));
  }

  // Three steps less than the interval apart give one pass, one interval
  // after the last step.
  void spinStepsAreDebouncedIntoOnePass() {
    TMainForm& f = Shown();
    // Three steps 60 ms apart (3/10 of 200) each restart the 200 ms timer. The clock therefore
    // restarts at each step, and the one pass may come no sooner than 190 ms after the last.
    const int interval = 200;
    f.SetDebounceInterval(interval);
    W<QCheckBox>("KanteCheck")->click();
    const int before = f.PassCount();
    auto* angle = W<QSpinBox>("KWinkEd");
    QElapsedTimer clock;
    for (int i = 0; i < 3; ++i) {
      if (i > 0) QTest::qWait(interval * 3 / 10);
      QTest::keyClick(angle, Qt::Key_Up);
      clock.start();
      QCOMPARE(f.PassCount(), before);
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.PassCount(), before + 1, 5000);
    QVERIFY(clock.elapsed() >= interval - 10);
    // Twice the interval more without a second pass shows the three steps were folded into one.
    QTest::qWait(interval * 2);
    QCOMPARE(f.PassCount(), before + 1);
    // -45 plus three steps of 1.
    QCOMPARE(f.ReadDesign().settings.bevel.angle, -42);
  }

  void workAreaIsCentredOrAtTheOrigin() {
    TMainForm& f = Shown();
    auto* area = W<QScrollArea>("ScrollBox1");
    auto* box = W<TWorkArea>("PaintBox1");
    const QSize client = area->viewport()->size();
    // At 450 by 200 the work area sits at integer halves of the viewport's spare room.
    QCOMPARE(box->pos(), QPoint((client.width() - 450) / 2, (client.height() - 200) / 2));
    // A picture larger than the scroll box starts at its origin.
    TDesign d = f.ReadDesign();
    ResizeDesign(d, 1200, 700);
    f.WriteDesign(d);
    // QTRY_COMPARE re-checks while events run until the box reaches the origin.
    QTRY_COMPARE(box->pos(), QPoint(0, 0));
    // Narrower than the picture, lower than the box: left at 0, centred vertically.
    ResizeDesign(d, 1200, 50);
    f.WriteDesign(d);
    QCOMPARE(box->pos(), QPoint(0, (area->viewport()->height() - 50) / 2));
  }

  void surfacesTakeColoursGalleryTexturesAndOwnPictures() {
    QTemporaryDir dir;
    // Three copies of one small GIF under the names tex01 to tex03 make a gallery of exactly 3
    // textures.
    for (const char* name : {"tex01.gif", "tex02.gif", "tex03.gif"})
      QVERIFY(QFile::copy(QStringLiteral(ZINTARA_TEST_DATA "/tiny.gif"), dir.filePath(QLatin1String(name))));
    TMainForm& f = Shown();
    f.LoadGallery(dir.path());
    QCOMPARE(f.Textures().GalleryCount(), 3);
    auto* tabs = W<QTabWidget>("PageControl1");
    // Tab 1 holds SurfaceFrame1, whose controls change the letters' settings.
    tabs->setCurrentIndex(1);
    auto* frame1 = W<TSurfaceFrame>("SurfaceFrame1");
    // The colour button renders with the chosen colour.
    script.colour = QColor(255, 0, 0);
    Find<QPushButton>(frame1, "ColorBtn")->click();
    QCOMPARE(f.ReadDesign().settings.letters.colour, MakeColor(255, 0, 0));
    int passes = f.PassCount();
    // Colour -> Texture renders; Texture -> Own texture does not (same picture).
    Find<QRadioButton>(frame1, "Texture0Check")->click();
    QCOMPARE(f.PassCount(), ++passes);
    Find<QRadioButton>(frame1, "TextureCheck")->click();
    QCOMPARE(f.PassCount(), passes);
    // The count is not stepped for this switch back, so the gallery check below also requires that
    // it rendered nothing.
    Find<QRadioButton>(frame1, "Texture0Check")->click();
    // A gallery click: the third entry, its focus rectangle, one pass.
    auto* gallery = Find<TGalleryBox>(frame1, "Tex0Paint");
    QTRY_VERIFY(gallery->isVisible());
    QCOMPARE(gallery->Selection(), 0);
    // The centre of cell 2 picks the third texture: one pass, the mark on 2, gallery index 2 for
    // the letters.
    QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->CellRect(2).center());
    QCOMPARE(f.PassCount(), ++passes);
    QCOMPARE(gallery->Selection(), 2);
    QCOMPARE(f.ReadDesign().settings.letters.galleryIndex, 2);
    SaveShot(QStringLiteral("main-surface"));

    // An own picture goes to the surface whose page is in front only.
    W<QTabWidget>("PageControl2")->setCurrentIndex(1);
    auto* frame2 = W<TSurfaceFrame>("SurfaceFrame2");
    // TexBn loads script.openFile for the background surface: one pass, the file stored, the
    // letters' gallery choice and frame2's mark untouched, DIBPaintBox sized to the picture.
    script.openFile = dir.filePath(QStringLiteral("tex02.gif"));
    Find<QPushButton>(frame2, "TexBn")->click();
    QCOMPARE(f.PassCount(), ++passes);
    QCOMPARE(f.ReadDesign().settings.background.file, script.openFile);
    QCOMPARE(f.ReadDesign().settings.letters.galleryIndex, 2);
    QCOMPARE(Find<TGalleryBox>(frame2, "Tex0Paint")->Selection(), 0);
    const QImage own(script.openFile);
    QCOMPARE(Find<QWidget>(frame2, "DIBPaintBox")->size(), own.size());

    // A bad file: the message, nothing changed, no pass.
    const TDesign before = f.ReadDesign();
    // A file that does not exist: one message, and neither design nor count changes.
    script.openFile = dir.filePath(QStringLiteral("nothing.png"));
    Find<QPushButton>(frame2, "TexBn")->click();
    QCOMPARE(script.told, QStringList{QStringLiteral("Error|Could not open picture.")});
    QCOMPARE(f.ReadDesign(), before);
    QCOMPARE(f.PassCount(), passes);
  }

  void newAsksAndResetsExactlyItsPart() {
    TMainForm& f = Shown();
    // Shadow on with density 55 and new memo text, then Timer1 stopped so no pending pass adds to
    // the counts.
    W<QCheckBox>("SchattenCheck")->click();
    W<QSpinBox>("SDeckEd")->setValue(55);
    W<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("Other"));
    Timer()->stop();
    const TDesign edited = f.ReadDesign();
    const int passes = f.PassCount();
    script.confirmAnswer = false;
    // SpeedButton1 asks first; declined, it keeps the edited design and runs no pass.
    W<QToolButton>("SpeedButton1")->click();
    QCOMPARE(script.confirmed, QStringList{QStringLiteral("File|New|All not saved data will be lost!")});
    QCOMPARE(f.ReadDesign(), edited);
    QCOMPARE(f.PassCount(), passes);

    // After a resize to 600 x 300, New fits the start envelope to that size.
    script.exec = [](QDialog& d) {
      Find<QCheckBox>(&d, "SverhCheck")->setChecked(false);
      Find<QSpinBox>(&d, "BreitEdit")->setValue(600);
      Find<QSpinBox>(&d, "HochEdit")->setValue(300);
      return int(QDialog::Accepted);
    };
    W<QToolButton>("OpenBtn")->click();
    script.confirmAnswer = true;
    // Accepted, New restores the text, the shadow switch and a start envelope for the current
    // size, yet keeps density 55 and width 600.
    W<QToolButton>("SpeedButton1")->click();
    const TDesign d = f.ReadDesign();
    QCOMPARE(d.envelope, StartEnvelope(600, 300));
    QCOMPARE(d.settings.text.lines, QStringList({QStringLiteral("Quobrell"), QStringLiteral("ZaZ")}));
    QVERIFY(!d.settings.shadow.on);
    QCOMPARE(d.settings.shadow.density, 55);  // kept, for when shadows come on again
    QCOMPARE(d.settings.width, 600);
    QVERIFY(!Timer()->isActive());
    // Typing after New is debounced as before.
    QTest::keyClicks(W<QPlainTextEdit>("Memo1"), QStringLiteral("x"));
    QVERIFY(Timer()->isActive());
  }

  void resize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scaleFont");
    QTest::addColumn<QString>("envelope");
    // Scaled, the start envelope follows the picture: at 900 by 400 every coordinate doubles, at
    // 300 by 200 only x shrinks, 22 to 14 and 428 to 285. With SkalFont cleared it stays as it
    // was.
    QTest::newRow("900 x 400 scaled")
        << 900 << 400 << true << QStringLiteral("44,20 856,20 / 44,380 856,380");
    QTest::newRow("300 x 200 scaled")
        << 300 << 200 << true << QStringLiteral("14,10 285,10 / 14,190 285,190");
    QTest::newRow("300 x 100 kept") << 300 << 100 << false << QStringLiteral("22,10 428,10 / 22,190 428,190");
  }
  void resize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, scaleFont);
    QFETCH(QString, envelope);
    TMainForm& f = Shown();
    // Captures the row's values by reference; exec runs inside the click below, while they still
    // exist.
    script.exec = [&](QDialog& d) {
      Find<QCheckBox>(&d, "SverhCheck")->setChecked(false);
      Find<QCheckBox>(&d, "SkalFont")->setChecked(scaleFont);
      Find<QSpinBox>(&d, "BreitEdit")->setValue(width);
      Find<QSpinBox>(&d, "HochEdit")->setValue(height);
      return int(QDialog::Accepted);
    };
    const int passes = f.PassCount();
    W<QToolButton>("OpenBtn")->click();
    // An accepted resize runs exactly one pass, and the result picture and the work area take the
    // new size.
    QCOMPARE(f.PassCount(), passes + 1);
    const TDesign d = f.ReadDesign();
    auto show = [](const std::vector<TPoint>& v) {
      QStringList s;
      for (TPoint p : v) s << QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
      return s.join(QLatin1Char(' '));
    };
    QCOMPARE(show(d.envelope.top) + QStringLiteral(" / ") + show(d.envelope.bottom), envelope);
    QCOMPARE(DibWidth(f.ResultDib()), width);
    QCOMPARE(DibHeight(f.ResultDib()), height);
    QCOMPARE(W<TWorkArea>("PaintBox1")->size(), QSize(width, height));
  }

  void resizeDialogCouplesAndCancels() {
    TMainForm& f = Shown();
    int seen = 0;
    // The checks sit in an inner void lambda because QCOMPARE returns without a value on failure,
    // which the int-returning answer cannot do; the dialog is rejected either way.
    script.exec = [&](QDialog& d) {
      auto* w = Find<QSpinBox>(&d, "BreitEdit");
      auto* h = Find<QSpinBox>(&d, "HochEdit");
      [&] {
        QCOMPARE(w->value(), 450);
        QCOMPARE(h->value(), 200);
        // Coupled, width 451 gives height 451 * 200 / 450 = 200.44, shown as 200; width 900 gives
        // 400; height 100 brings width back to 225.
        w->selectAll();
        QTest::keyClicks(w, QStringLiteral("451"));
        QCOMPARE(h->value(), 200);  // 200.44 rounded
        w->selectAll();
        QTest::keyClicks(w, QStringLiteral("900"));
        QCOMPARE(h->value(), 400);
        h->setValue(100);
        QCOMPARE(w->value(), 225);
      }();
      ++seen;
      return int(QDialog::Rejected);
    };
    const int passes = f.PassCount();
    W<QToolButton>("OpenBtn")->click();
    // Rejected: the dialog ran once, no pass, and the design is still the default.
    QCOMPARE(seen, 1);
    QCOMPARE(f.PassCount(), passes);
    QCOMPARE(f.ReadDesign(), DefaultDesign());
  }

  // A size whose picture cannot be made is told and changes nothing.
  void resizeWithoutMemoryKeepsThePicture() {
    TMainForm& f = Shown();
    script.exec = [](QDialog& d) {
      // Left coupled, width 9000 brings height 4000, the size the message must name.
      Find<QSpinBox>(&d, "BreitEdit")->setValue(9000);
      return int(QDialog::Accepted);
    };
    const int passes = f.PassCount();
    // A 1 MiB allocation limit holds for this click only; it is set back to 0 before any check can
    // return early.
    OverrideDibAllocationLimit(1 << 20);
    W<QToolButton>("OpenBtn")->click();
    OverrideDibAllocationLimit(0);
    QCOMPARE(script.told.size(), 1);
    QVERIFY2(script.told[0].contains(QStringLiteral("9000 x 4000")), qPrintable(script.told[0]));
    QCOMPARE(f.ReadDesign(), DefaultDesign());
    QCOMPARE(DibWidth(f.ResultDib()), 450);
    QCOMPARE(f.PassCount(), passes);
  }

  void closingAsksFirst() {
    TMainForm& f = Shown();
    script.confirmAnswer = false;
    // Declined, close() returns false and the window stays, with the question logged once.
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QCOMPARE(
        script.confirmed,
        QStringList{QStringLiteral("Quit|Hereby you quit the program! All data not saved will be lost!")});
    script.confirmAnswer = true;
    QVERIFY(f.close());
  }

  // Window -> file -> window gives the same design; the command line renders
  // the saved file to exactly the picture the work area shows.
  void designRoundTripsThroughAFile() {
    QTemporaryDir dir;
    TMainForm& f = Shown();
    W<QCheckBox>("SchattenCheck")->click();
    W<QRadioButton>("SinDeform")->click();
    W<QComboBox>("AusrichtBox")->setCurrentIndex(1);
    const TDesign saved = f.ReadDesign();
    script.saveFile = dir.filePath(QStringLiteral("mine"));
    // The Save shortcut with the chooser answering a name without extension; the file appears as
    // mine.json.
    QTest::keySequence(&f, QKeySequence::Save);
    QVERIFY2(script.told.isEmpty(), qPrintable(script.told.join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("mine.json"))));

    QProcess cli;
    const QString png = dir.filePath(QStringLiteral("cli.png"));
    // The command-line renderer gets up to 60 seconds, must exit with 0 and must write the same
    // pixels as the window.
    cli.start(
        QStringLiteral(ZINTARA_EXE),
        {QStringLiteral("render"), dir.filePath(QStringLiteral("mine.json")), QStringLiteral("-o"), png});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32),
             DibToQImage(f.ResultDib()).convertToFormat(QImage::Format_RGB32));

    // A second window starts from the default design, which differs from the saved one, and the
    // Open shortcut brings the saved design back.
    form.reset();
    TMainForm& again = Shown();
    QVERIFY(again.ReadDesign() != saved);
    script.openFile = dir.filePath(QStringLiteral("mine.json"));
    QTest::keySequence(&again, QKeySequence::Open);
    QCOMPARE(again.ReadDesign(), saved);
  }

  // Every shipped example, opened in the window, shows exactly the picture
  // the command line writes for it.
  void examplesShowWhatTheCommandLineWrites_data() {
    QTest::addColumn<QString>("example");
    // One data row per .json file in the examples folder, named after the file.
    const QDir examples(QStringLiteral(ZINTARA_TEST_DATA "/../../examples"));
    for (const QString& name : examples.entryList({QStringLiteral("*.json")}, QDir::Files))
      QTest::newRow(qPrintable(name)) << examples.filePath(name);
  }
  void examplesShowWhatTheCommandLineWrites() {
    QFETCH(QString, example);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("cli.png"));
    QProcess cli;
    cli.start(QStringLiteral(ZINTARA_EXE), {QStringLiteral("render"), example, QStringLiteral("-o"), png});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    TMainForm& f = Shown();
    // The gallery comes from the folder of the same executable the command line ran.
    f.LoadGallery(QFileInfo(QStringLiteral(ZINTARA_EXE)).absolutePath());  // the program's own gallery
    QVERIFY(f.OpenDesignFile(example));
    QCOMPARE(DibToQImage(f.ResultDib()).convertToFormat(QImage::Format_RGB32),
             QImage(png).convertToFormat(QImage::Format_RGB32));
    QVERIFY(CanvasShows(W<TWorkArea>("PaintBox1")->Canvas(), f.ResultDib()));
  }

  void badDesignFileIsReportedAndChangesNothing() {
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Shadow density 500 lies outside 1 to 100, so the file must be refused.
    bad.write(R"({"shadow": {"density": 500}})");
    bad.close();
    // Built without Shown so the file can be opened before the first showing; one message must be
    // told and the default design kept once the window is up.
    form = std::make_unique<TMainForm>(script.Dialogs());
    form->OpenDesignFile(bad.fileName());  // before the first showing, as from the command line
    form->show();
    QTRY_VERIFY(form->RenderStarted());
    QCOMPARE(script.told.size(), 1);
    QVERIFY(script.told[0].endsWith(
        QStringLiteral("shadow.density must be a whole number from 1 to 100 (got 500)")));
    QCOMPARE(form->ReadDesign(), DefaultDesign());
  }

  // A pass that fails says why and keeps the picture it had.
  void failedPassKeepsThePreviousPicture() {
    TMainForm& f = Shown();
    const QImage before = DibToQImage(f.ResultDib());
    TDesign d = f.ReadDesign();
    d.envelope.top = {{0, 0}, {2000000, 0}};
    f.WriteDesign(d);
    QCOMPARE(script.told.size(), 1);
    QVERIFY(script.told[0].contains(QStringLiteral("envelope is too long")));
    QCOMPARE(DibToQImage(f.ResultDib()), before);
    QVERIFY(QApplication::overrideCursor() == nullptr);  // the wait cursor is gone again
  }

  // A resize that would stretch the envelope beyond the limit is told, not
  // rendered for minutes or out of memory.
  void resizeBeyondTheEnvelopeLimitIsTold() {
    TMainForm& f = Shown();
    TDesign d = f.ReadDesign();
    d.settings.width = d.settings.height = 10;
    // A 10 by 10 picture with an envelope 99999 wide; anything told by this write is cleared so
    // only the resize's message counts.
    d.envelope = {{{0, 0}, {99999, 0}}, {{0, 10}, {99999, 10}}};
    f.WriteDesign(d);
    script.told.clear();
    script.exec = [](QDialog& dialog) {
      Find<QCheckBox>(&dialog, "SverhCheck")->setChecked(false);
      // Width 9999 with SverhCheck cleared, against a picture 10 wide.
      Find<QSpinBox>(&dialog, "BreitEdit")->setValue(9999);
      return int(QDialog::Accepted);
    };
    W<QToolButton>("OpenBtn")->click();
    QCOMPARE(script.told.size(), 1);
    QVERIFY2(script.told[0].contains(QStringLiteral("envelope is too long")), qPrintable(script.told[0]));
  }

  void screenshotsOfEveryTab() {
    if (qEnvironmentVariableIsEmpty("ZINTARA_SCREENSHOTS")) QSKIP("set ZINTARA_SCREENSHOTS to a folder");
    Shown();
    auto* tabs = W<QTabWidget>("PageControl1");
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      // A short wait after each tab change, then the grab.
      QTest::qWait(50);
      SaveShot(QStringLiteral("tab-%1").arg(i));
    }
  }
};

// Runs each private slot as a test, with init before and cleanup after each.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
