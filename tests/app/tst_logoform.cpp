/*
 * Checks that TLogoForm is a frameless window of kSplashSize whose Image1 label fills it and shows
 * exactly kSplashPicture, centred on the screen's available area.
 */
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include "app/ArtResources.h"
#include "app/LogoForm.h"

class TestLogoForm : public QObject {
  Q_OBJECT
 private slots:
  void borderlessCentredAndFilledByItsPicture() {
    TLogoForm logo;
    QVERIFY(logo.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(logo.size(), kSplashSize);
    logo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&logo));
    auto* image = logo.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    QCOMPARE(image->geometry(), logo.rect());
    QCOMPARE(image->pixmap().size(), kSplashSize);
    QCOMPARE(logo.grab().toImage().convertToFormat(QImage::Format_RGB32),
             QImage(QString::fromLatin1(kSplashPicture)).convertToFormat(QImage::Format_RGB32));
    const QPoint screenCentre = logo.screen()->availableGeometry().center();
    // Two pixels of slack cover rounding when centring.
    QVERIFY((logo.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
  }
};

QTEST_MAIN(TestLogoForm)
#include "tst_logoform.moc"
