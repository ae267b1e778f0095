#include <QDate>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "app/AboutBox.h"
#include "app/ArtResources.h"

class TestAboutBox : public QObject {
  Q_OBJECT

  // An opener that records what it was asked to open and answers as told.
  struct TOpenerLog {
    // Every address handed to the opener, in order; tests compare the whole list, so a second call
    // for one click would show up as an extra entry.
    QList<QUrl> urls;
    // What the opener reports back: true for a successful open, false to drive the box down its
    // failure path.
    bool answer = true;
    TUrlOpener opener() {
      // The lambda captures this, so the log must outlive every box given its opener; each test
      // declares the log before the box, so the log is destroyed last.
      return [this](const QUrl& url) {
        urls << url;
        return answer;
      };
    }
  };

 private slots:
  void showsTheMakerAndTheCurrentYear() {
    TOpenerLog log;
    TAboutBox box(nullptr, log.opener());
    QCOMPARE(box.windowTitle(), QStringLiteral("Info"));
    auto* copyright = box.findChild<QLabel*>(QStringLiteral("Copyright"));
    QVERIFY(copyright);
    // The placeholder must be gone from the shown text, not merely have a year added beside it.
    QVERIFY(!copyright->text().contains(QLatin1String("XXXX")));
    // Compared with today's year, so the test keeps passing from one year to the next.
    QVERIFY(copyright->text().contains(QString::number(QDate::currentDate().year())));
    QVERIFY(
        box.findChild<QLabel*>(QStringLiteral("ProductName"))->text().contains(QLatin1String("Zintara 2.0")));
    auto* picture = box.findChild<QLabel*>(QStringLiteral("ProgramIcon"));
    QVERIFY(picture);
    // The icon label must show the picture at exactly kAboutSize.
    QCOMPARE(picture->pixmap().size(), kAboutSize);
  }

  void yearReplacesOnlyTheFirstPlaceholder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << "(c) XXXX Quobrell" << 2031 << "(c) 2031 Quobrell";
    // Only the first placeholder is replaced: "XXXX and XXXX" with 2031 gives "2031 and XXXX".
    QTest::newRow("first of two") << "XXXX and XXXX" << 2031 << "2031 and XXXX";
    // The year is padded with zeros to four digits, so 987 becomes "0987".
    QTest::newRow("four digits") << "XXXX" << 987 << "0987";
    // Text without the placeholder comes back as it was.
    QTest::newRow("none") << "Quobrell" << 2031 << "Quobrell";
  }
  void yearReplacesOnlyTheFirstPlaceholder() {
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(QString, expected);
    // Called as TAboutBox::WithYear with no box built, so the rows test the replacement alone.
    QCOMPARE(TAboutBox::WithYear(text, year), expected);
  }

  void linkButtonOpensTheWebSiteThroughTheOpener() {
    TOpenerLog log;
    TAboutBox box(nullptr, log.opener());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("BitBtnXP1")), Qt::LeftButton);
    // One click hands exactly one address to the opener.
    QCOMPARE(log.urls, QList<QUrl>{QUrl(QStringLiteral("https://quobrell.example/zintara"))});
    // After a successful open no message appears and the box stays open.
    QVERIFY(!box.findChild<QMessageBox*>());
    QVERIFY(box.isVisible());
  }

  void aFailedOpenSaysSoAndKeepsTheBox() {
    TOpenerLog log;
    // The opener reports failure, which must bring up the error message.
    log.answer = false;
    TAboutBox box(nullptr, log.opener());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("BitBtnXP1")), Qt::LeftButton);
    // Found by object name as a child of the box, so the message must be parented to the box and
    // still exist once the click has returned.
    auto* message = box.findChild<QMessageBox*>(QStringLiteral("OpenFailedMessage"));
    QVERIFY(message);
    QCOMPARE(message->windowTitle(), QStringLiteral("Error"));
    QCOMPARE(message->icon(), QMessageBox::Critical);
    QVERIFY(message->text().contains(QLatin1String("https://quobrell.example/zintara")));
    // Dismissing the message must leave the box itself open.
    message->accept();
    QVERIFY(box.isVisible());
  }

  void closesWithOkEnterAndEscape_data() {
    QTest::addColumn<int>("key");  // 0: a click on OK
    QTest::addColumn<int>("result");
    QTest::newRow("OK clicked") << 0 << int(QDialog::Accepted);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
  }
  void closesWithOkEnterAndEscape() {
    QFETCH(int, key);
    QFETCH(int, result);
    TOpenerLog log;
    TAboutBox box(nullptr, log.opener());
    // Set to -1 first, so the result compared below can only come from the way the box was closed.
    box.setResult(-1);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (key == 0)
      QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    else
      QTest::keyClick(&box, Qt::Key(key));
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), result);
    // None of the ways of closing may open the web address.
    QVERIFY(log.urls.isEmpty());
  }

  void hasOneFixedSizeAndOpensCentred() {
    TOpenerLog log;
    TAboutBox box(nullptr, log.opener());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    // Larger than the picture in both directions, so the picture fits with room left for the rest
    // of the layout.
    QVERIFY(box.width() > kAboutSize.width() && box.height() > kAboutSize.height());
    const QPoint screenCentre = box.screen()->availableGeometry().center();
    // The frame's centre must lie within 2 pixels, in Manhattan distance, of the centre of the
    // screen's available area, which allows for rounding when a size is odd.
    QVERIFY((box.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
  }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
