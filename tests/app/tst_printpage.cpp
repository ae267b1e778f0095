// The PDF page the command line writes: the picture where the print dialog
// would put it, files replaced whole or not at all, and the options that
// choose page and placement. Runs on a plain QGuiApplication, as the command
// line does.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "app/PrintPage.h"
#include "image/DibImage.h"
#include "image/DrawDib.h"
#include "support/DibTestUtil.h"
#include "support/PdfTestUtil.h"

namespace {

// At 60 dpi one raster pixel covers 1200 / 60 = 20 device pixels, which keeps the rasterised pages
// small while a placement error of a few raster pixels still shows.
constexpr int kRasterDpi = 60;

// 450 x 200, the top half red and the bottom half blue, so a page drawn
// upside down shows.
TDibOwner TwoColourPicture() {
  // Starts from one solid colour and repaints the first 100 of the 200 rows, in the row and byte
  // order PixelAt and the 24-bit layout use; the upright check in pictureLandsWhereTheDialogPutsIt
  // relies on the two halves differing.
  TDibOwner d = SolidDib24(450, 200, 255, 0, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 450; ++x) {
      uint8_t* p = PixelAt(*d, x, y);
      // The comma operator sets all three bytes of the 24-bit pixel in one statement.
      p[0] = 0, p[1] = 0, p[2] = 255;
    }
  return d;
}

// A 5 x 7 inch paper with half-inch margins: a printable page of exactly
// 4800 x 7200 device pixels at 1200 dpi, starting at (600, 600).
QPageLayout FiveBySeven(QPageLayout::Orientation orientation) {
  // Printable area is (5 − 1) x (7 − 1) = 4 x 6 inch, 4800 x 7200 at 1200 dpi; in landscape the
  // paper turns to 7 x 5, giving 7200 x 4800 printable from the same (600, 600).
  return QPageLayout(QPageSize(QSizeF(5, 7), QPageSize::Inch), orientation, QMarginsF(0.5, 0.5, 0.5, 0.5),
                     QPageLayout::Inch);
}

// A rectangle of device pixels (1200 dpi) as pixels of the rasterised page.
QRect ToRaster(const QRectF& device) {
  // Scale from device pixels to raster pixels, 60 / 1200 = 0.05.
  const double s = double(kRasterDpi) / kPdfResolution;
  const QRectF r(device.x() * s, device.y() * s, device.width() * s, device.height() * s);
  // QRect built from two QPoints takes both corners as inclusive, so one is taken from the rounded
  // far edges; e.g. (600, 600, 4800, 2133) scales to (30, 30, 240, 106.65), giving right 270 − 1 =
  // 269 and bottom 137 − 1 = 136, a 240 x 107 box.
  return QRect(QPoint(qRound(r.left()), qRound(r.top())),
               QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

// 25.4 mm to the inch: 10 mm is 10 / 25.4 x 1200 ≈ 472.4 device pixels.
double MmToDevice(double mm) { return mm / 25.4 * kPdfResolution; }

// Widths and heights default to 50, the same start values a fresh TPrintSettings has.
TPrintSettings Settings(bool useFull, bool keepAspect, bool centred, int w = 50, int h = 50) {
  TPrintSettings s;
  s.useFull = useFull, s.keepAspect = keepAspect, s.centred = centred;
  s.widthPercent = w, s.heightPercent = h;
  return s;
}

// Holds the device bitmap limit for exactly the scope of the object: the destructor calls
// OverrideDeviceBitmapLimit(0) again, and copying is deleted so no copy can make that call early
// or twice.
class TDeviceBitmapLimit {
 public:
  explicit TDeviceBitmapLimit(std::size_t bytes) { OverrideDeviceBitmapLimit(bytes); }
  ~TDeviceBitmapLimit() { OverrideDeviceBitmapLimit(0); }
  TDeviceBitmapLimit(const TDeviceBitmapLimit&) = delete;
  TDeviceBitmapLimit& operator=(const TDeviceBitmapLimit&) = delete;
};

// An unopenable or missing file yields an empty array, which then fails any comparison with
// expected text.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Needed so QTest::addColumn and QFETCH can carry these types in the data tables.
Q_DECLARE_METATYPE(TPrintSettings)
Q_DECLARE_METATYPE(TPdfOptions)

class TestPrintPage : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  // The expected rectangles include the 600-pixel margin, because the rasteriser renders the whole
  // paper, not only the printable area.
  void pictureLandsWhereTheDialogPutsIt_data() {
    QTest::addColumn<QPageLayout>("layout");
    QTest::addColumn<TPrintSettings>("settings");
    QTest::addColumn<QRectF>("expected");  // device pixels from the paper's corner
    // Aspect, centred: 4800 x 200 / 450 = 2133.3 high, leaving (7200 − 2133) / 2 = 2533 above;
    // landscape: 7200 x 200 / 450 = 3200, leaving (4800 − 3200) / 2 = 800.
    const auto portrait = FiveBySeven(QPageLayout::Portrait);
    // Printable 4800 x 7200 from (600, 600): 4800 x 200 div 450 = 2133 high.
    QTest::newRow("aspect, centred") << portrait << Settings(true, true, true)
                                     << QRectF(600, 600 + 2533, 4800, 2133);
    QTest::newRow("aspect, top-left")
        << portrait << Settings(true, true, false) << QRectF(600, 600, 4800, 2133);
    QTest::newRow("stretched") << portrait << Settings(true, false, true) << QRectF(600, 600, 4800, 7200);
    // With useFull off the percentages size the picture directly although keepAspect is set: 50%
    // of 4800 is 2400, 25% of 7200 is 1800, and centring leaves (4800 − 2400) / 2 = 1200 and (7200
    // − 1800) / 2 = 2700.
    QTest::newRow("50% x 25%, centred")
        << portrait << Settings(false, true, true, 50, 25) << QRectF(600 + 1200, 600 + 2700, 2400, 1800);
    // Landscape: printable 7200 x 4800; 7200 x 200 div 450 = 3200 high.
    QTest::newRow("landscape, aspect, centred")
        << FiveBySeven(QPageLayout::Landscape) << Settings(true, true, true)
        << QRectF(600, 600 + 800, 7200, 3200);
    // The command line's default: A4, 10 mm margins, 190 mm wide, 84.4 mm high, centred in 277 mm.
    QTest::newRow("A4 defaults") << PdfPageLayout(TPdfOptions{}) << TPdfOptions{}.settings
                                 << QRectF(MmToDevice(10), MmToDevice(10 + (277 - 190.0 * 200 / 450) / 2),
                                           MmToDevice(190), MmToDevice(190.0 * 200 / 450));
  }
  void pictureLandsWhereTheDialogPutsIt() {
    QFETCH(QPageLayout, layout);
    QFETCH(TPrintSettings, settings);
    QFETCH(QRectF, expected);
    const TDibOwner picture = TwoColourPicture();
    // Each data row writes its own file, named after its tag, so rows cannot read one another's
    // output.
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    QString error;
    QVERIFY2(WritePdfPage(*picture, pdf, layout, settings, &error), qPrintable(error));

    // The picture goes in once, at its own size and without loss; the page scales it.
    QCOMPARE(PdfImageSizes(pdf), QList<QSize>{QSize(450, 200)});
    const QList<QImage> images = PdfImages(pdf);
    QCOMPARE(images.size(), 1);
    // Converting to RGB888 before comparing makes the check about pixel values, not about the
    // format the PDF reader returns.
    QCOMPARE(images[0].convertToFormat(QImage::Format_RGB888), DibToQImage(*picture));

    const QImage page = RasterisePdf(pdf, kRasterDpi);
    QVERIFY2(!page.isNull(), "pdftoppm (poppler-utils) failed or is missing; run make deps");
    // The raster covers the whole paper: a 5 x 7 inch portrait page is 300 x 420 pixels at 60 dpi.
    QCOMPARE(page.size(), layout.fullRectPixels(kRasterDpi).size());
    const QRect box = InkBox(page), want = ToRaster(expected);
    QVERIFY2(NearBox(box, want), qPrintable(QStringLiteral("picture at %1,%2 %3x%4, expected %5,%6 %7x%8")
                                                .arg(box.x())
                                                .arg(box.y())
                                                .arg(box.width())
                                                .arg(box.height())
                                                .arg(want.x())
                                                .arg(want.y())
                                                .arg(want.width())
                                                .arg(want.height())));
    // Upright: red above, blue below.
    const QColor top = page.pixelColor(box.center().x(), box.top() + box.height() / 4);
    // Sampling a quarter of the height in from each edge stays clear of both the border and the
    // red/blue boundary in the middle.
    const QColor bottom = page.pixelColor(box.center().x(), box.bottom() - box.height() / 4);
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
  }

  void failureLeavesTheExistingFileAlone() {
    // A subfolder of its own lets the file listing at the end see only what this test and
    // WritePdfPage left there.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kept")));
    const QString pdf = dir.filePath(QStringLiteral("kept/a.pdf"));
    {
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("the earlier print");
    }
    const TDibOwner picture = TwoColourPicture();
    QString error;
    {
      // The device refuses every bitmap: the page fails half written.
      const TDeviceBitmapLimit limit(1);
      // A limit of one byte makes the device refuse the picture's bitmap, so the write fails after
      // it has begun.
      QVERIFY(!WritePdfPage(*picture, pdf, FiveBySeven(QPageLayout::Portrait), TPrintSettings{}, &error));
    }
    // The error must name both the target path and the bitmap message, not just report failure.
    QVERIFY2(error.contains(pdf) && error.contains(QString::fromUtf8(msg::kCouldNotCreateBitmap)),
             qPrintable(error));
    QCOMPARE(ReadAll(pdf), QByteArray("the earlier print"));
    // Only a.pdf remains in the folder: the failed write leaves no partial or temporary file
    // beside it.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("kept"))).entryList(QDir::Files),
             QStringList{QStringLiteral("a.pdf")});
  }

  // An empty reason checks only the "cannot write <path>: " prefix, since every string contains
  // the empty string.
  void refusesWhatItCannotWrite_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QPageLayout>("layout");
    QTest::addColumn<QString>("reason");
    const auto good = FiveBySeven(QPageLayout::Portrait);
    QTest::newRow("folder missing") << dir.filePath(QStringLiteral("no/such/folder/a.pdf")) << true << good
                                    << QString();
    QTest::newRow("path is a folder") << dir.path() << true << good << QString();
    QTest::newRow("no picture") << dir.filePath(QStringLiteral("empty.pdf")) << false << good
                                << QStringLiteral("no picture");
    // A 2-inch page with 1-inch margins on every side has a printable area of zero.
    QTest::newRow("margins fill the page")
        << dir.filePath(QStringLiteral("margins.pdf")) << true
        << QPageLayout(QPageSize(QSizeF(2, 2), QPageSize::Inch), QPageLayout::Portrait, QMarginsF(1, 1, 1, 1),
                       QPageLayout::Inch)
        << QStringLiteral("no room");
  }
  void refusesWhatItCannotWrite() {
    QFETCH(QString, path);
    QFETCH(bool, withPicture);
    QFETCH(QPageLayout, layout);
    QFETCH(QString, reason);
    const TDibOwner picture = withPicture ? TwoColourPicture() : TDibOwner();
    QString error;
    QVERIFY(!WritePdfPage(*picture, path, layout, TPrintSettings{}, &error));
    QVERIFY2(error.startsWith(QStringLiteral("cannot write %1: ").arg(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // For the folder row the path exists but is a directory, so isFile is still false.
    QVERIFY(!QFileInfo(path).isFile());
  }

  // The rows mark the accepted custom range: 25 mm passes, 24 and 5001 mm are refused, only mm is
  // accepted, and names and units ignore case.
  void pageOption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("mm");  // empty: refused
    QTest::newRow("A4") << QStringLiteral("A4") << QSizeF(210, 297);
    QTest::newRow("a4 lower case") << QStringLiteral("a4") << QSizeF(210, 297);
    QTest::newRow("Letter") << QStringLiteral("Letter") << QSizeF(215.9, 279.4);
    QTest::newRow("LETTER") << QStringLiteral("LETTER") << QSizeF(215.9, 279.4);
    QTest::newRow("A5") << QStringLiteral("A5") << QSizeF(148, 210);
    QTest::newRow("own size") << QStringLiteral("100x150mm") << QSizeF(100, 150);
    QTest::newRow("own size, wider than high") << QStringLiteral("150x100mm") << QSizeF(150, 100);
    QTest::newRow("own size, decimals") << QStringLiteral("99.5X210MM") << QSizeF(99.5, 210);
    QTest::newRow("smallest") << QStringLiteral("25x25mm") << QSizeF(25, 25);
    QTest::newRow("too small") << QStringLiteral("24x100mm") << QSizeF();
    QTest::newRow("too large") << QStringLiteral("100x5001mm") << QSizeF();
    QTest::newRow("no unit") << QStringLiteral("100x150") << QSizeF();
    QTest::newRow("inches") << QStringLiteral("4x6in") << QSizeF();
    QTest::newRow("one side") << QStringLiteral("x150mm") << QSizeF();
    QTest::newRow("unknown paper") << QStringLiteral("A7") << QSizeF();
    QTest::newRow("empty") << QString() << QSizeF();
  }
  void pageOption() {
    QFETCH(QString, text);
    QFETCH(QSizeF, mm);
    // B5 appears in no row, so it can only still be there if a refused option left the page
    // unchanged.
    QPageSize page(QPageSize::B5);
    QString error;
    const bool ok = ParsePageOption(text, &page, &error);
    QCOMPARE(ok, !mm.isEmpty());
    if (ok) {
      const QSizeF got = page.size(QPageSize::Millimeter);
      // Half a millimetre of tolerance, since Letter is defined in inches and comes back as 215.9
      // x 279.4 mm only approximately.
      QVERIFY2(qAbs(got.width() - mm.width()) < 0.5 && qAbs(got.height() - mm.height()) < 0.5,
               qPrintable(QStringLiteral("%1 x %2 mm").arg(got.width()).arg(got.height())));
    } else {
      QCOMPARE(page.id(), QPageSize::B5);  // untouched
      QVERIFY2(
          error.startsWith(QStringLiteral("--page ")) && error.contains(QStringLiteral("\"%1\"").arg(text)),
          qPrintable(error));
    }
  }

  void fitOption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("useFull");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // "page" fills the page stretched, "aspect" fills it keeping proportions, and percentages turn
    // both flags off; every refused row expects the defaults, true, true, 50 and 50, unchanged.
    QTest::newRow("page") << QStringLiteral("page") << true << true << false << 50 << 50;
    QTest::newRow("aspect") << QStringLiteral("aspect") << true << true << true << 50 << 50;
    QTest::newRow("percentages") << QStringLiteral("40%x30%") << true << false << false << 40 << 30;
    QTest::newRow("bounds") << QStringLiteral("1%X100%") << true << false << false << 1 << 100;
    QTest::newRow("zero") << QStringLiteral("0%x50%") << false << true << true << 50 << 50;
    QTest::newRow("over 100") << QStringLiteral("50%x101%") << false << true << true << 50 << 50;
    QTest::newRow("no percent signs") << QStringLiteral("50x30") << false << true << true << 50 << 50;
    QTest::newRow("one value") << QStringLiteral("50%") << false << true << true << 50 << 50;
    QTest::newRow("unknown word") << QStringLiteral("fill") << false << true << true << 50 << 50;
  }
  void fitOption() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, useFull);
    QFETCH(bool, keepAspect);
    QFETCH(int, width);
    QFETCH(int, height);
    TPrintSettings s;
    // Set before parsing and checked afterwards, so --fit must never touch centring.
    s.centred = false;  // the --no-centre of an earlier argument stays
    QString error;
    QCOMPARE(ParseFitOption(text, &s, &error), ok);
    QCOMPARE(s.useFull, useFull);
    QCOMPARE(s.keepAspect, keepAspect);
    QCOMPARE(s.widthPercent, width);
    QCOMPARE(s.heightPercent, height);
    QVERIFY(!s.centred);
    if (!ok)
      QVERIFY2(
          error.startsWith(QStringLiteral("--fit ")) && error.contains(QStringLiteral("\"%1\"").arg(text)),
          qPrintable(error));
  }

  // The options as the render command parses them, beside its own.
  void commandLineReadsItsOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");  // empty: accepted
    QTest::addColumn<TPdfOptions>("expected");
    TPdfOptions all;
    all.page = QPageSize(QPageSize::Letter);
    all.landscape = true;
    all.settings = Settings(false, false, false, 60, 20);
    // Every PDF option is set to a non-default value, so a Read that skipped any one of them would
    // fail the comparison.
    QTest::newRow("all") << QStringList{"--page", "Letter", "--landscape", "-o",
                                        "x.pdf",  "--fit",  "60%x20%",     "--no-centre"}
                         << QString() << all;
    QTest::newRow("none: the defaults") << QStringList{"-o", "x.pdf"} << QString() << TPdfOptions{};
    QTest::newRow("bad paper") << QStringList{"--page", "A9"} << QStringLiteral("--page must be")
                               << TPdfOptions{};
    QTest::newRow("bad fit") << QStringList{"--fit", "huge"} << QStringLiteral("--fit must be")
                             << TPdfOptions{};
    // A repeated option is refused outright, not resolved by taking the first or last value.
    QTest::newRow("page twice") << QStringList{"--page", "A4", "--page", "A5"}
                                << QStringLiteral("--page is given more than once") << TPdfOptions{};
    QTest::newRow("fit twice") << QStringList{"--fit", "page", "--fit", "aspect"}
                               << QStringLiteral("--fit is given more than once") << TPdfOptions{};
  }
  void commandLineReadsItsOptions() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(TPdfOptions, expected);
    QCommandLineParser parser;
    // The test adds the render command's own -o beside the PDF options, so they are checked side
    // by side with it.
    const QCommandLineOption output(QStringLiteral("o"), QStringLiteral("picture"), QStringLiteral("OUT"));
    parser.addOption(output);
    const TPdfCommandLine pdf;
    pdf.AddTo(parser);
    // QCommandLineParser takes the first list entry as the program name, so a name is put before
    // the arguments.
    QVERIFY2(parser.parse(QStringList{QStringLiteral("zintara")} + args), qPrintable(parser.errorText()));
    // In these rows the first argument is -o exactly when no PDF option is given, so AnySet must
    // be true for every other row.
    QCOMPARE(pdf.AnySet(parser), args.first() != QLatin1String("-o"));

    TPdfOptions got;
    // Presetting landscape to true shows that Read writes the field even when --landscape is
    // absent.
    got.landscape = true;  // overwritten either way
    QString message;
    const bool ok = pdf.Read(parser, &got, &message);
    QCOMPARE(ok, error.isEmpty());
    if (!ok) {
      QVERIFY2(message.startsWith(error), qPrintable(message));
      return;
    }
    QCOMPARE(got.page, expected.page);
    QCOMPARE(got.landscape, expected.landscape);
    QCOMPARE(got.settings, expected.settings);
    QCOMPARE(PdfPageLayout(got).orientation(),
             expected.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Every parsed layout gets 10 mm margins, whatever paper and orientation are chosen.
    QCOMPARE(PdfPageLayout(got).margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
  }

  void pdfOutputIsKnownByItsExtension() {
    QVERIFY(IsPdfPath(QStringLiteral("out.pdf")));
    // The extension is matched without regard to case; a bare "pdf" without a dot does not count.
    QVERIFY(IsPdfPath(QStringLiteral("/a/b/OUT.PDF")));
    QVERIFY(!IsPdfPath(QStringLiteral("out.png")));
    QVERIFY(!IsPdfPath(QStringLiteral("pdf")));
  }
};

// Written out rather than left to a QtTest main macro, so the tests run under a QGuiApplication;
// passing argc and argv to qExec keeps the usual QtTest command-line options working.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // no widgets, as on the command line
  TestPrintPage test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_printpage.moc"
