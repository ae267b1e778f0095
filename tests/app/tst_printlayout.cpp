// Where the print dialog puts the page and the picture, and how the two
// percentages follow each other, without any widget.
#include <QtTest>

#include "app/PrintLayout.h"

namespace {
const QSize kBox(190, 190);
const QSize kPortrait(4800, 6800);
const QSize kPicture(450, 200);

TPrintSettings Make(bool useFull, bool keepAspect, bool centred, int widthPercent = 50,
                    int heightPercent = 50) {
  TPrintSettings s;
  s.useFull = useFull;
  s.keepAspect = keepAspect;
  s.centred = centred;
  s.widthPercent = widthPercent;
  s.heightPercent = heightPercent;
  return s;
}
}  // namespace

Q_DECLARE_METATYPE(TPrintSettings)

class TestPrintLayout : public QObject {
  Q_OBJECT
 private slots:
  void startValues() {
    const TPrintSettings s;
    QVERIFY(s.useFull && s.keepAspect && s.centred);
    QCOMPARE(s.widthPercent, 50);
    QCOMPARE(s.heightPercent, 50);
  }

  void pageRectangle_data() {
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("portrait 4800x6800") << kPortrait << QRect(28, 0, 134, 190);
    // Wider than high: the full width, 190 x 4800 div 6800 = 134 high.
    QTest::newRow("landscape 6800x4800") << QSize(6800, 4800) << QRect(0, 28, 190, 134);
    QTest::newRow("square") << QSize(5000, 5000) << QRect(0, 0, 190, 190);
    // 190 x 1 div 9999 truncates to 0: an empty page, nothing to draw on.
    QTest::newRow("hairline") << QSize(9999, 1) << QRect(0, 95, 190, 0);
    QTest::newRow("no printer page") << QSize(0, 0) << QRect();
  }
  void pageRectangle() {
    QFETCH(QSize, page);
    QFETCH(QRect, expected);
    QCOMPARE(PreviewPageRect(kBox, page), expected);
  }

  // The picture on the preview page of the 4800 x 6800 printer page.
  void pictureOnPreviewPage_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<TPrintSettings>("settings");
    QTest::addColumn<QRect>("expected");
    // 134 x 200 div 450 = 59 fits the 190 height: full width.
    QTest::newRow("aspect, centred") << kPicture << Make(true, true, true) << QRect(28, 65, 134, 59);
    QTest::newRow("aspect, top-left") << kPicture << Make(true, true, false) << QRect(28, 0, 134, 59);
    QTest::newRow("stretched") << kPicture << Make(true, false, true) << QRect(28, 0, 134, 190);
    // A tall picture reaches the height first: 190 x 100 div 400 = 47 wide.
    QTest::newRow("tall, aspect") << QSize(100, 400) << Make(true, true, true) << QRect(71, 0, 47, 190);
    QTest::newRow("user 50/50") << kPicture << Make(false, true, true) << QRect(61, 47, 67, 95);
    QTest::newRow("user 50/50 top-left") << kPicture << Make(false, false, false) << QRect(28, 0, 67, 95);
    // 134 x 25 / 100 = 33.5 and 190 x 25 / 100 = 47.5: halves go to the even neighbour.
    QTest::newRow("user 25/25 half to even")
        << kPicture << Make(false, false, false, 25, 25) << QRect(28, 0, 34, 48);
    // 134 x 75 / 100 = 100.5 -> 100; 190 x 1 / 100 = 1.9 -> 2.
    QTest::newRow("user 75/1") << kPicture << Make(false, false, false, 75, 1) << QRect(28, 0, 100, 2);
    QTest::newRow("user 100/100") << kPicture << Make(false, false, true, 100, 100) << QRect(28, 0, 134, 190);
  }
  void pictureOnPreviewPage() {
    QFETCH(QSize, picture);
    QFETCH(TPrintSettings, settings);
    QFETCH(QRect, expected);
    const QRect page = PreviewPageRect(kBox, kPortrait);
    QCOMPARE(PlacePrintPicture(page, picture, settings), expected);
  }

  void landscapePageUsesTheFullWidth() {
    const QRect page = PreviewPageRect(kBox, QSize(6800, 4800));
    // 190 x 200 div 450 = 84 < 134: full width, centred in the 134-high page.
    QCOMPARE(PlacePrintPicture(page, kPicture, TPrintSettings{}), QRect(0, 28 + 25, 190, 84));
  }

  // On a real printer page the numbers are large; nothing may overflow.
  void printerPageOfHugeResolution() {
    const QRect page(0, 0, 236220, 236220);  // 5 m square at 1200 dpi
    QCOMPARE(PlacePrintPicture(page, QSize(9999, 9998), TPrintSettings{}).size(), QSize(236220, 236196));
    QCOMPARE(PlacePrintPicture(page, QSize(1, 9999), TPrintSettings{}), QRect(118098, 0, 23, 236220));
  }

  void emptyPictureOrPageGivesNothing() {
    QVERIFY(PlacePrintPicture(QRect(0, 0, 100, 100), QSize(), TPrintSettings{}).isEmpty());
    QVERIFY(PlacePrintPicture(QRect(), kPicture, TPrintSettings{}).isEmpty());
    TPrintSettings s;
    QVERIFY(!CouplePercents(s, TPercentEdited::Width, QSize(), kPortrait));
    QVERIFY(!CouplePercents(s, TPercentEdited::Width, kPicture, QSize()));
    QCOMPARE(s, TPrintSettings{});
  }

  void coupling_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("edited");  // 0: width, 1: height
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // round(50 x 200 / 450 x 4800 / 6800) = round(15.69) = 16; the typed 50 stays.
    QTest::newRow("width 50") << kPicture << 0 << 50 << 50 << 16;
    // round(16 x 450 / 200 x 6800 / 4800) = round(51.0) = 51.
    QTest::newRow("height 16") << kPicture << 1 << 16 << 51 << 16;
    // 100 x 200 / 450 x 4800 / 6800 = 31.4: no limit reached.
    QTest::newRow("width 100") << kPicture << 0 << 100 << 100 << 31;
    // Height 80 wants width 255: limited to 100, and the height follows once.
    QTest::newRow("height 80, width limited") << kPicture << 1 << 80 << 100 << 31;
    // Width 1 wants height 0.31: limited to 1, the width follows: round(3.19) = 3.
    QTest::newRow("width 1, height limited") << kPicture << 0 << 1 << 3 << 1;
    // No pair of whole percentages keeps these; one correction and it stops.
    QTest::newRow("9999x10, width") << QSize(9999, 10) << 0 << 50 << 100 << 1;
    QTest::newRow("9999x10, height") << QSize(9999, 10) << 1 << 50 << 100 << 1;
    QTest::newRow("10x9999, width") << QSize(10, 9999) << 0 << 50 << 1 << 100;
    QTest::newRow("10x9999, height") << QSize(10, 9999) << 1 << 50 << 1 << 100;
  }
  void coupling() {
    QFETCH(QSize, picture);
    QFETCH(int, edited);
    QFETCH(int, typed);
    QFETCH(int, width);
    QFETCH(int, height);
    TPrintSettings s = Make(false, true, true);
    (edited == 0 ? s.widthPercent : s.heightPercent) = typed;
    CouplePercents(s, edited == 0 ? TPercentEdited::Width : TPercentEdited::Height, picture, kPortrait);
    QCOMPARE(s.widthPercent, width);
    QCOMPARE(s.heightPercent, height);
    // Coupling the result again, from either side, keeps values in range:
    // the exchange has come to rest or is bounded, never a loop.
    for (const TPercentEdited side : {TPercentEdited::Width, TPercentEdited::Height}) {
      TPrintSettings again = s;
      CouplePercents(again, side, picture, kPortrait);
      QVERIFY(again.widthPercent >= 1 && again.widthPercent <= 100);
      QVERIFY(again.heightPercent >= 1 && again.heightPercent <= 100);
    }
  }

  void couplingOnlyWithAspect() {
    TPrintSettings s = Make(false, false, true, 50, 50);
    QVERIFY(!CouplePercents(s, TPercentEdited::Width, kPicture, kPortrait));
    QCOMPARE(s.heightPercent, 50);
  }
};

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
