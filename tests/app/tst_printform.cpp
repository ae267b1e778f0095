// The print dialog driven as a user drives it: its controls, the preview it
// paints, the coupled percentages, the page setup, and the print job on a
// printer or into a PDF file. The system around it (page size, page setup,
// file choice, message boxes) is a fake, so no printer and no person is needed.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/PrintForm.h"
#include "support/DibTestUtil.h"
#include "support/PdfTestUtil.h"

namespace {

const QColor kInk(0, 128, 0);  // the picture's one colour

// What the dialog asks of the system, answered by the test.
struct TFakeSystem {
  QSize portrait{4800, 6800};
  int setups = 0;
  QString pdfAnswer;
  int pdfQuestions = 0;
  QList<TMessage> messages;
  bool printer = true;
  std::function<int(QDialog&)> exec;  // empty: the dialog's own

  TPrintFormHooks Hooks() {
    TPrintFormHooks h;
    h.exec = exec;
    // The page turns with the paper, as a printer's does.
    h.pageSize = [this](const QPrinter& p) {
      return p.pageLayout().orientation() == QPageLayout::Landscape ? portrait.transposed() : portrait;
    };
    h.pageSetup = [this](QPrinter& p, QWidget*) {
      ++setups;
      p.setPageOrientation(QPageLayout::Landscape);
    };
    h.pdfFileName = [this](QWidget*, const QString&) {
      ++pdfQuestions;
      return pdfAnswer;
    };
    h.showMessage = [this](QWidget*, const TMessage& m) { messages << m; };
    h.printerAvailable = [this] { return printer; };
    return h;
  }
};

TDibOwner Picture(int w, int h) { return SolidDib24(w, h, uint8_t(kInk.blue()), uint8_t(kInk.green()), 0); }

// Shows the form about to print dib; false when its window does not appear.
bool ShowPrinting(TPrintForm& form, const TDib& dib) {
  form.SetPrintDib(dib);
  form.show();
  return QTest::qWaitForWindowExposed(&form);
}

template <typename T>
T* Find(const QWidget& form, const char* name) {
  T* w = form.findChild<T*>(QString::fromLatin1(name));
  if (!w) qWarning("no %s named %s", T::staticMetaObject.className(), name);
  return w;
}

// The bounding box of the pixels of one colour.
QRect ColourBox(const QImage& image, const QColor& colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

QImage Preview(const TPrintForm& form) {
  return Find<QWidget>(form, "PrintPaintBox")->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Types a number into a spin box and leaves it with Tab, as a user does.
void TypeInto(QSpinBox* edit, int value) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, QString::number(value));
  QTest::keyClick(edit, Qt::Key_Tab);
}

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Presses a button as soon as the dialog's own event loop runs.
void ClickWhenShown(TPrintForm& form, const char* name) {
  QTimer::singleShot(0, &form, [&form, name] { Click(Find<QAbstractButton>(form, name)); });
}

// A 5 x 7 inch paper with half-inch margins: 4800 x 7200 printable device
// pixels from (600, 600) at 1200 dpi.
void UseFiveBySevenPdfPrinter(QPrinter& printer, const QString& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setResolution(1200);
  printer.setPageLayout(QPageLayout(QPageSize(QSizeF(5, 7), QPageSize::Inch), QPageLayout::Portrait,
                                    QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
}

// The picture's box on a page rasterised at 60 dpi, as 1200 dpi device pixels
// from the paper's corner would put it.
bool PrintedAt(const QString& pdf, const QRect& device) {
  const QImage page = RasterisePdf(pdf, 60);
  const QRect want(QPoint(qRound(device.left() / 20.0), qRound(device.top() / 20.0)),
                   QPoint(qRound((device.right() + 1) / 20.0) - 1, qRound((device.bottom() + 1) / 20.0) - 1));
  const QRect got = InkBox(page);
  if (!NearBox(got, want))
    qWarning("picture printed at %d,%d %dx%d, expected %d,%d %dx%d", got.x(), got.y(), got.width(),
             got.height(), want.x(), want.y(), want.width(), want.height());
  return !page.isNull() && NearBox(got, want);
}

}  // namespace

class TestPrintForm : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void hasTheControlsOfTheForm_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("checked");
    QTest::newRow("UseFullCheck") << QByteArray("UseFullCheck") << QByteArray("QRadioButton")
                                  << QStringLiteral("Use page fully") << QStringLiteral("Print size") << true;
    QTest::newRow("UserdefCheck") << QByteArray("UserdefCheck") << QByteArray("QRadioButton")
                                  << QStringLiteral("User-defined") << QStringLiteral("Print size") << false;
    QTest::newRow("SverhCheck") << QByteArray("SverhCheck") << QByteArray("QCheckBox")
                                << QStringLiteral("Maintain aspect ratio") << QStringLiteral("Print options")
                                << true;
    QTest::newRow("ZentrCheck") << QByteArray("ZentrCheck") << QByteArray("QCheckBox")
                                << QStringLiteral("Centered output") << QStringLiteral("Print options")
                                << true;
    QTest::newRow("PrintSetupBtn") << QByteArray("PrintSetupBtn") << QByteArray("QPushButton")
                                   << QStringLiteral("Setup printer...") << QString() << false;
    QTest::newRow("OkBitBtn1") << QByteArray("OkBitBtn1") << QByteArray("QPushButton")
                               << QStringLiteral("&OK") << QString() << false;
    QTest::newRow("CancelBitBtn2") << QByteArray("CancelBitBtn2") << QByteArray("QPushButton")
                                   << QStringLiteral("&Cancel") << QString() << false;
  }
  void hasTheControlsOfTheForm() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kind);
    QFETCH(QString, caption);
    QFETCH(QString, group);
    QFETCH(bool, checked);
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    auto* button = Find<QAbstractButton>(form, name.constData());
    QVERIFY(button);
    QCOMPARE(button->metaObject()->className(), kind.constData());
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->isChecked(), checked);
    auto* box = qobject_cast<QGroupBox*>(button->parentWidget());
    QCOMPARE(box ? box->title() : QString(), group);
  }

  void formAndPreviewAndPercentFields() {
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Print picture..."));
    QCOMPARE(form.size(), QSize(427, 328));
    QCOMPARE(form.minimumSize(), form.maximumSize());  // a dialog border: no resizing
    const QPoint screenCentre = form.screen()->availableGeometry().center();
    QVERIFY((form.frameGeometry().center() - screenCentre).manhattanLength() <= 2);

    auto* paintBox = Find<QWidget>(form, "PrintPaintBox");
    QVERIFY(paintBox);
    QCOMPARE(paintBox->size(), QSize(190, 190));
    QCOMPARE(paintBox->accessibleName(), QStringLiteral("Print preview"));  // as the work area has one
    auto* panel = qobject_cast<QFrame*>(paintBox->parentWidget());
    QVERIFY(panel && panel->frameShadow() == QFrame::Sunken);
    QLabel* previewLabel = nullptr;
    for (QLabel* l : form.findChildren<QLabel*>())
      if (l->text() == QStringLiteral("Preview:")) previewLabel = l;
    QVERIFY(previewLabel && previewLabel->geometry().bottom() < panel->geometry().top());

    for (const char* name : {"BreitEdit", "HochEdit"}) {
      auto* edit = Find<QSpinBox>(form, name);
      QVERIFY(edit);
      QCOMPARE(edit->minimum(), 1);
      QCOMPARE(edit->maximum(), 100);
      QCOMPARE(edit->value(), 50);
      QCOMPARE(edit->parentWidget(), Find<QRadioButton>(form, "UseFullCheck")->parentWidget());
    }
    QStringList buddies;
    for (QLabel* l : form.findChildren<QLabel*>())
      if (l->buddy()) buddies << l->text() + QLatin1Char('>') + l->buddy()->objectName();
    buddies.sort();
    QCOMPARE(buddies,
             (QStringList{QStringLiteral("Height in %:>HochEdit"), QStringLiteral("Width in %:>BreitEdit")}));
    QVERIFY(Find<QPushButton>(form, "OkBitBtn1")->isDefault());
  }

  void keyboardReachesEverythingInLayoutOrder() {
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Find<QWidget>(form, "UseFullCheck")->setFocus();
    QStringList visited;
    for (int i = 0; i < 10; ++i) {
      visited << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    visited << QApplication::focusWidget()->objectName();
    // Qt gives one tab stop to a group of radio buttons: the checked one.
    QCOMPARE(visited,
             (QStringList{"UseFullCheck", "BreitEdit", "HochEdit", "SverhCheck", "ZentrCheck", "PdfCheck",
                          "PrintSetupBtn", "OkBitBtn1", "CancelBitBtn2", "UseFullCheck", "BreitEdit"}));

    // The mnemonics and the dialog keys.
    const auto reopen = [&form] {
      form.setResult(-1);
      form.show();
      QApplication::setActiveWindow(&form);
      return QTest::qWaitForWindowActive(&form);
    };
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(reopen());
    // A mnemonic presses its button visibly, which takes a moment.
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(reopen());
    QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(reopen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the default button
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }

  // The preview on a portrait page of 4800 x 6800 printer pixels: the page
  // 134 x 190 at (28, 0), white; the picture placed by the clicked choices.
  void previewFollowsTheChoices_data() {
    QTest::addColumn<QByteArrayList>("clicks");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("start: page fully, aspect, centred") << QByteArrayList{} << QRect(28, 65, 134, 59);
    QTest::newRow("top-left") << QByteArrayList{"ZentrCheck"} << QRect(28, 0, 134, 59);
    QTest::newRow("stretched") << QByteArrayList{"SverhCheck"} << QRect(28, 0, 134, 190);
    QTest::newRow("user-defined 50/50")
        << QByteArrayList{"SverhCheck", "UserdefCheck"} << QRect(61, 47, 67, 95);
    // With the aspect kept, "User-defined" couples the height: 16 % of 190 = 30.4 -> 30.
    QTest::newRow("user-defined, aspect") << QByteArrayList{"UserdefCheck"} << QRect(61, 80, 67, 30);
    QTest::newRow("back to page fully")
        << QByteArrayList{"UserdefCheck", "UseFullCheck"} << QRect(28, 65, 134, 59);
  }
  void previewFollowsTheChoices() {
    QFETCH(QByteArrayList, clicks);
    QFETCH(QRect, picture);
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    const TDibOwner dib = Picture(450, 200);
    QVERIFY(form.SetPrintDib(*dib));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QByteArray& name : clicks) Click(Find<QAbstractButton>(form, name.constData()));

    const QImage preview = Preview(form);
    QCOMPARE(ColourBox(preview, kInk), picture);
    const QRect page(28, 0, 134, 190);
    QCOMPARE(ColourBox(preview, Qt::white) | picture, page);
    QVERIFY(preview.pixelColor(27, 100) != Qt::white && preview.pixelColor(162, 100) != Qt::white);
  }

  void typedPercentagesKeepTheAspect() {
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    const TDibOwner dib = Picture(450, 200);
    QVERIFY(ShowPrinting(form, *dib));
    auto* breit = Find<QSpinBox>(form, "BreitEdit");
    auto* hoch = Find<QSpinBox>(form, "HochEdit");
    Click(Find<QAbstractButton>(form, "UserdefCheck"));
    QCOMPARE(hoch->value(), 16);  // round(50 x 200 / 450 x 4800 / 6800)
    TypeInto(breit, 100);
    QCOMPARE(hoch->value(), 31);
    TypeInto(breit, 50);
    QCOMPARE(breit->value(), 50);  // what was typed stays
    QCOMPARE(hoch->value(), 16);
    // The height is limited at 100; the width follows it once.
    TypeInto(hoch, 80);
    QCOMPARE(breit->value(), 100);
    QCOMPARE(hoch->value(), 31);
    // Without the aspect the fields are independent.
    Click(Find<QAbstractButton>(form, "SverhCheck"));
    TypeInto(hoch, 80);
    QCOMPARE(breit->value(), 100);
    QCOMPARE(ColourBox(Preview(form), kInk), QRect(28, 19, 134, 152));
  }

  // No pair of whole percentages keeps these pictures' aspect; every edit
  // ends after one correction, with both fields at their limits.
  void couplingEndsForPicturesNoPercentagesFit_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("9999 x 10") << QSize(9999, 10) << 100 << 1;
    QTest::newRow("10 x 9999") << QSize(10, 9999) << 1 << 100;
  }
  void couplingEndsForPicturesNoPercentagesFit() {
    QFETCH(QSize, picture);
    QFETCH(int, width);
    QFETCH(int, height);
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    const TDibOwner dib = Picture(picture.width(), picture.height());
    QVERIFY(ShowPrinting(form, *dib));
    auto* breit = Find<QSpinBox>(form, "BreitEdit");
    auto* hoch = Find<QSpinBox>(form, "HochEdit");
    Click(Find<QAbstractButton>(form, "UserdefCheck"));
    for (QSpinBox* edit : {breit, hoch, breit}) {
      TypeInto(edit, 37);
      QCOMPARE(breit->value(), width);
      QCOMPARE(hoch->value(), height);
      QTest::keyClick(edit, Qt::Key_Up);  // a step is an edit too
      QCOMPARE(breit->value(), width);
      QCOMPARE(hoch->value(), height);
    }
  }

  void pageSetupTurnsThePreviewToLandscape() {
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    const TDibOwner dib = Picture(450, 200);
    QVERIFY(ShowPrinting(form, *dib));
    Click(Find<QAbstractButton>(form, "PrintSetupBtn"));
    QCOMPARE(system.setups, 1);
    QCOMPARE(form.PageSize(), QSize(6800, 4800));
    // The full width of the box, 190 x 4800 div 6800 = 134 high from y 28;
    // the picture 190 x 84 centred in it.
    const QImage preview = Preview(form);
    QCOMPARE(ColourBox(preview, kInk), QRect(0, 53, 190, 84));
    QCOMPARE(ColourBox(preview, Qt::white) | QRect(0, 53, 190, 84), QRect(0, 28, 190, 134));
  }

  void printsOnThePrinterAndKeepsTheChoices() {
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    const QString out = dir.filePath(QStringLiteral("printer.pdf"));
    UseFiveBySevenPdfPrinter(form.Printer(), out);
    QVERIFY(!form.PrintsToPdf());
    const TDibOwner dib = Picture(450, 200);

    QTimer::singleShot(0, &form, [&form] {
      Click(Find<QAbstractButton>(form, "ZentrCheck"));
      Click(Find<QAbstractButton>(form, "OkBitBtn1"));
    });
    QVERIFY(form.PrintPicture(*dib));
    QVERIFY(system.messages.isEmpty());
    QCOMPARE(PdfImageSizes(out), QList<QSize>{QSize(450, 200)});
    // 4800 x 2133 at the printable area's top-left corner.
    QVERIFY(PrintedAt(out, QRect(600, 600, 4800, 2133)));
    // The dialog keeps the picture (its own copy) and the choices.
    QVERIFY(form.PrintDib().Bits && form.PrintDib().Bits != dib->Bits);

    QFile::remove(out);
    ClickWhenShown(form, "CancelBitBtn2");
    QVERIFY(!form.PrintPicture(*dib));
    QVERIFY(!Find<QCheckBox>(form, "ZentrCheck")->isChecked());
    QVERIFY(!QFile::exists(out));
  }

  void printsIntoAChosenPdfFile() {
    TFakeSystem system;
    TPrintForm form(nullptr, system.Hooks());
    form.Printer().setResolution(1200);
    form.Printer().setPageLayout(QPageLayout(QPageSize(QSizeF(5, 7), QPageSize::Inch), QPageLayout::Portrait,
                                             QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
    const TDibOwner dib = Picture(450, 200);
    QVERIFY(ShowPrinting(form, *dib));
    Click(Find<QAbstractButton>(form, "PdfCheck"));
    QVERIFY(form.PrintsToPdf());

    // Cancelling the file choice goes back to the dialog.
    Click(Find<QAbstractButton>(form, "OkBitBtn1"));
    QCOMPARE(system.pdfQuestions, 1);
    QVERIFY(form.isVisible());

    system.pdfAnswer = dir.filePath(QStringLiteral("chosen.pdf"));
    Click(Find<QAbstractButton>(form, "OkBitBtn1"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(form.Print());
    QVERIFY(system.messages.isEmpty());
    QVERIFY(PrintedAt(system.pdfAnswer, QRect(600, 600 + 2533, 4800, 2133)));
  }

  void withoutAPrinterItPrintsToPdf() {
    TFakeSystem system;
    system.printer = false;
    TPrintForm form(nullptr, system.Hooks());
    auto* pdf = Find<QCheckBox>(form, "PdfCheck");
    QVERIFY(pdf->isChecked() && !pdf->isEnabled());
  }

  void failedPrintJobSaysWhy_data() {
    QTest::addColumn<bool>("toPdf");
    QTest::newRow("printer") << false;
    QTest::newRow("pdf file") << true;
  }
  void failedPrintJobSaysWhy() {
    QFETCH(bool, toPdf);
    TFakeSystem system;
    system.printer = !toPdf;
    const QString out = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    system.pdfAnswer = out;
    // The window's seam for modal dialogs answers in place of the dialog's loop.
    system.exec = [](QDialog& dialog) {
      dialog.show();
      Click(Find<QAbstractButton>(dialog, "OkBitBtn1"));
      return dialog.result();
    };
    TPrintForm form(nullptr, system.Hooks());
    form.Printer().setOutputFormat(QPrinter::PdfFormat);
    form.Printer().setOutputFileName(out);
    const TDibOwner dib = Picture(450, 200);
    if (!toPdf) QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!form.PrintPicture(*dib));
    QCOMPARE(system.messages.size(), 1);
    const TMessage& m = system.messages[0];
    QCOMPARE(m.title, QStringLiteral("Error"));
    QVERIFY(m.isError);
    QVERIFY2(m.text.startsWith(QStringLiteral("The picture was not printed: ")) && m.text.contains(out),
             qPrintable(m.text));
  }
};

QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
