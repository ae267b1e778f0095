/*
 * Drives the two bottom-bar image buttons from CreateAboutButton and CreateExitButton with mouse,
 * key and accessibility events. Each test checks which named picture labels are shown, how a grab
 * of the button compares with the resource pictures, and how often clicked fires. The exit button
 * swaps EndeBtn for EndeBtnDown while pressed. The about button keeps ueberBtn2 shown beneath
 * ueberbtn and hides ueberbtn to look pressed. Every test builds a fresh TBar, and all but the
 * accessibility test wait for it to be exposed before sending events.
 */
#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "app/ArtResources.h"
#include "app/ImageButton.h"

class TestImageButton : public QObject {
  Q_OBJECT

  // The bottom bar's two buttons in a shown window, where a text field has
  // the focus as the memo has in the main window.
  struct TBar {
    // Declared before the three widgets so it exists when their initialisers parent them to it;
    // the window owns them and deletes them when the TBar goes.
    QWidget window;
    QLineEdit* text = new QLineEdit(&window);
    TImageButton* about = CreateAboutButton(&window);
    TImageButton* exit = CreateExitButton(&window);
    TBar() {
      auto* layout = new QHBoxLayout(&window);
      layout->addWidget(text);
      layout->addWidget(about);
      layout->addWidget(exit);
      window.show();
    }
    static QLabel* Picture(TImageButton* b, const char* name) {
      return b->findChild<QLabel*>(QLatin1String(name));
    }
  };

  // What the user sees on the button.
  static QImage Look(TImageButton* b) { return b->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Loads a resource picture in RGB32, the format Look produces, so the comparison sees pixels and
  // not a format difference.
  static QImage Picture(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
  }

 private slots:
  void startsWithTheNormalPictures() {
    TBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    QCOMPARE(bar.exit->size(), kImageButtonSize);
    QVERIFY(!bar.about->hasFocus());
    QVERIFY(TBar::Picture(bar.exit, "EndeBtn")->isVisible());
    QVERIFY(TBar::Picture(bar.exit, "EndeBtnDown")->isHidden());
    // The about pair keeps its pressed picture shown under the normal one.
    QVERIFY(TBar::Picture(bar.about, "ueberbtn")->isVisible());
    QVERIFY(TBar::Picture(bar.about, "ueberBtn2")->isVisible());
    QCOMPARE(Look(bar.about), Picture(kAboutButtonPicture));
    QCOMPARE(Look(bar.exit), Picture(kExitButtonPicture));
    QCOMPARE(bar.about->toolTip(), QStringLiteral("Information about the program"));
    QCOMPARE(bar.exit->toolTip(), QStringLiteral("Hereby you leave the program"));
  }

  void pressedLookFollowsThePointerUntilRelease() {
    TBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    TImageButton* b = bar.exit;
    QLabel* normal = TBar::Picture(b, "EndeBtn");
    QLabel* pressed = TBar::Picture(b, "EndeBtnDown");
    QSignalSpy clicks(b, &TImageButton::clicked);
    const int w = b->width(), h = b->height();

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(b->IsDown());
    QVERIFY(pressed->isVisible() && !normal->isVisible());
    QCOMPARE(Look(b), Picture(kExitButtonDownPicture));

    // Each edge: the first pixel outside shows the normal picture, the last
    // one inside the pressed one.
    const QPoint outside[] = {{-1, 10}, {w, 10}, {10, -1}, {10, h}};
    const QPoint inside[] = {{0, 10}, {w - 1, 10}, {10, 0}, {10, h - 1}};
    // One pair per edge; through all eight moves no click is emitted, only the picture changes.
    for (int i = 0; i < 4; ++i) {
      QTest::mouseMove(b, outside[i]);
      QVERIFY2(normal->isVisible() && !pressed->isVisible(), qPrintable(QString::number(i)));
      QTest::mouseMove(b, inside[i]);
      QVERIFY2(pressed->isVisible() && !normal->isVisible(), qPrintable(QString::number(i)));
    }
    QCOMPARE(clicks.count(), 0);

    // Released on the last inside pixel: the press counts as one click and the button is up again.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(w - 1, h - 1));
    QVERIFY(normal->isVisible() && !pressed->isVisible());
    QVERIFY(!b->IsDown());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(Look(b), Picture(kExitButtonPicture));

    // Once released, moving over the button changes nothing.
    QTest::mouseMove(b, QPoint(10, 10));
    QVERIFY(normal->isVisible() && !pressed->isVisible());
  }

  void releasingOffTheButtonDoesNotClick() {
    TBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    TImageButton* b = bar.exit;
    QSignalSpy clicks(b, &TImageButton::clicked);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    // 20 pixels past the right edge the normal picture returns, and the release there must not
    // click.
    QTest::mouseMove(b, QPoint(b->width() + 20, 10));
    QVERIFY(TBar::Picture(b, "EndeBtn")->isVisible());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 20, 10));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(TBar::Picture(b, "EndeBtn")->isVisible());
    QVERIFY(TBar::Picture(b, "EndeBtnDown")->isHidden());
    QVERIFY(!b->IsDown());
  }

  void otherButtonsPressButDoNotClick() {
    TBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    TImageButton* b = bar.about;
    QSignalSpy clicks(b, &TImageButton::clicked);
    // A right press still sinks the about button, hiding ueberbtn over ueberBtn2, but only the
    // left button clicks, and the release restores the normal look.
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(TBar::Picture(b, "ueberBtn2")->isVisible());
    QVERIFY(!TBar::Picture(b, "ueberbtn")->isVisible());
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(Look(b), Picture(kAboutButtonPicture));
  }

  void aClickShowsTheNormalPictureBeforeItsAction() {
    // The about button's action opens a modal box: the button must not
    // stay sunk behind it.
    TBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    TImageButton* b = bar.about;
    int clicks = 0;
    // The slot sees the button at the moment clicked fires; a failing QVERIFY leaves the slot
    // only, after clicks has been counted.
    connect(b, &TImageButton::clicked, this, [&] {
      ++clicks;
      QVERIFY(TBar::Picture(b, "ueberbtn")->isVisible());
      QVERIFY(!TBar::Picture(b, "ueberBtn2")->isVisible());
      QVERIFY(!b->IsDown());
    });
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(50, 15));
    QCOMPARE(clicks, 1);
  }

  void keyboardReachesAndClicksIt() {
    TBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    TImageButton* b = bar.exit;
    QSignalSpy clicks(b, &TImageButton::clicked);
    // Tab moves focus only in an active window: from the text field to about, then to exit.
    bar.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar.window));
    bar.text->setFocus();
    QTest::keyClick(bar.text, Qt::Key_Tab);
    QVERIFY(bar.about->hasFocus());
    QTest::keyClick(bar.about, Qt::Key_Tab);
    QVERIFY(b->hasFocus());
    QVERIFY(Look(b) != Picture(kExitButtonPicture));  // the focus frame shows
    QCOMPARE(Look(bar.about), Picture(kAboutButtonPicture));

    // Space sinks the button on key press and clicks on release; Return and Enter each click in
    // one step.
    QTest::keyPress(b, Qt::Key_Space);
    QVERIFY(TBar::Picture(b, "EndeBtnDown")->isVisible());
    QCOMPARE(clicks.count(), 0);
    QTest::keyRelease(b, Qt::Key_Space);
    QVERIFY(TBar::Picture(b, "EndeBtn")->isVisible());
    QCOMPARE(clicks.count(), 1);

    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(clicks.count(), 2);
    QTest::keyClick(b, Qt::Key_Enter);
    QCOMPARE(clicks.count(), 3);
  }

  void screenReadersSeeAButtonWithItsName() {
    TBar bar;
    // Works without showing the bar; the accessible press action emits clicked once, as a mouse
    // click does.
    QAccessibleInterface* about = QAccessible::queryAccessibleInterface(bar.about);
    QVERIFY(about);
    QCOMPARE(about->role(), QAccessible::Button);
    QCOMPARE(about->text(QAccessible::Name), QStringLiteral("Info"));
    QCOMPARE(QAccessible::queryAccessibleInterface(bar.exit)->text(QAccessible::Name),
             QStringLiteral("Exit"));
    QSignalSpy clicks(bar.about, &TImageButton::clicked);
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 1);
  }
};

QTEST_MAIN(TestImageButton)
#include "tst_imagebutton.moc"
