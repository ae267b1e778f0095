#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "app/MainForm.h"

class TestMainForm : public QObject {
  Q_OBJECT
 private slots:
  void opensTitledSizedAndCentred() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Quobrell Zintara 2.0"));
    QCOMPARE(form.size(), QSize(TMainForm::kWidth, TMainForm::kHeight));
    const QPoint screenCentre = form.screen()->availableGeometry().center();
    QVERIFY((form.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
  }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
