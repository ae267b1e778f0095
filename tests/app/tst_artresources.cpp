// The pictures the build renders into the program: each one present at the
// size the window lays out for it, and each gallery's thumbnails telling
// their presets apart.
#include <QImage>
#include <QtTest>

#include "app/ArtResources.h"

namespace {

// One thumbnail gallery: a row name, a function mapping a preset index to its resource path, and
// how many presets it has.
struct TGallery {
  const char* name;
  // Gives an empty path outside 0 to count - 1, as thumbnailsOfDifferentPresetsDiffer checks.
  QString (*path)(int);
  int count;
};
const TGallery kGalleries[] = {{"envelope", EnvelopeThumb, kEnvelopePresetCount},
                               {"border", BorderThumb, kBevelPresetCount},
                               {"shadow", ShadowThumb, kShadowPresetCount},
                               {"frame", FrameThumb, kFrameStyleCount}};

}  // namespace

class TestArtResources : public QObject {
  Q_OBJECT

 private slots:
  void everyPictureIsThereAtItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // Each fixed picture paired with the size its layout expects.
    const std::pair<const char*, QSize> art[] = {
        {kSplashPicture, kSplashSize},           {kAboutPicture, kAboutSize},
        {kAboutButtonPicture, kImageButtonSize}, {kAboutButtonDownPicture, kImageButtonSize},
        {kExitButtonPicture, kImageButtonSize},  {kExitButtonDownPicture, kImageButtonSize},
        {kResultPicture, kResultSize},           {kIconPicture, kIconSize},
        {kIconSmallPicture, kIconSmallSize},     {kBrushCursorPicture, kBrushCursorSize},
    };
    // Each row is named by its resource path, so a failing row tells which picture is wrong.
    for (const auto& [path, size] : art) QTest::newRow(path) << QString::fromLatin1(path) << size;
    // Every thumbnail of every gallery is checked against the one shared thumbnail size.
    for (const TGallery& g : kGalleries)
      for (int i = 0; i < g.count; ++i) QTest::newRow(qPrintable(g.path(i))) << g.path(i) << kThumbSize;
  }
  void everyPictureIsThereAtItsSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    // A null image means the path is missing or does not decode; the path is printed with the
    // failure.
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
  }

  void thumbnailsOfDifferentPresetsDiffer_data() {
    QTest::addColumn<int>("gallery");
    for (int g = 0; g < int(std::size(kGalleries)); ++g) QTest::newRow(kGalleries[g].name) << g;
  }
  void thumbnailsOfDifferentPresetsDiffer() {
    QFETCH(int, gallery);
    const auto path = kGalleries[gallery].path;
    const int count = kGalleries[gallery].count;
    QList<QImage> images;
    // Converted to one format because QImage equality also compares formats, so only the pixels
    // decide.
    for (int i = 0; i < count; ++i) images << QImage(path(i)).convertToFormat(QImage::Format_RGB32);
    // Each pair is compared once, with i < j: n presets give n(n - 1) / 2 checks, 6 for four
    // presets.
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        QVERIFY2(images[i] != images[j], qPrintable(QStringLiteral("%1 = %2").arg(path(i), path(j))));
    // No path beyond the gallery: the window can loop until a null picture.
    QVERIFY(path(-1).isEmpty());
    // count itself is the first index past the end.
    QVERIFY(path(count).isEmpty());
  }

  void bigPicturesAreNotBlank() {
    // A failed pass would leave a white sheet of the right size.
    for (const char* path : {kSplashPicture, kAboutPicture, kResultPicture, kIconPicture}) {
      const QImage image = QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
      QSet<QRgb> colours;
      // Sampling every fourth pixel each way keeps the check quick: a 100 x 100 picture gives 625
      // samples.
      for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
      // More than 50 distinct colours among the samples marks real artwork rather than a blank or
      // flat sheet.
      QVERIFY2(colours.size() > 50, path);
    }
  }

  void pressedButtonsDifferFromNormalOnes() {
    // Each pressed picture must differ from its normal one, and the two buttons from each other,
    // so no two of them are the same picture.
    QVERIFY(QImage(QString::fromLatin1(kAboutButtonPicture)) !=
            QImage(QString::fromLatin1(kAboutButtonDownPicture)));
    QVERIFY(QImage(QString::fromLatin1(kExitButtonPicture)) !=
            QImage(QString::fromLatin1(kExitButtonDownPicture)));
    QVERIFY(QImage(QString::fromLatin1(kAboutButtonPicture)) !=
            QImage(QString::fromLatin1(kExitButtonPicture)));
  }

  void brushCursorIsOpaqueAtItsHotSpotAndClearAround() {
    const QImage cursor(QString::fromLatin1(kBrushCursorPicture));
    QVERIFY(cursor.hasAlphaChannel());
    // The hot spot must be fully opaque, while the corners (0, 0) and (31, 31) are fully
    // transparent; those corner reads need a cursor of at least 32 x 32.
    QCOMPARE(qAlpha(cursor.pixel(kBrushCursorHotX, kBrushCursorHotY)), 255);
    QCOMPARE(qAlpha(cursor.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(cursor.pixel(31, 31)), 0);
    const QCursor brush = BrushCursor();
    // The cursor the program builds must use the same hot spot and size as the picture checked
    // above.
    QCOMPARE(brush.hotSpot(), QPoint(kBrushCursorHotX, kBrushCursorHotY));
    QCOMPARE(brush.pixmap().size(), kBrushCursorSize);
  }

  void iconOffersBothSizes() {
    // Both icon sizes must be offered, so the platform can pick whichever it needs.
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    QVERIFY(sizes.contains(kIconSize));
    QVERIFY(sizes.contains(kIconSmallSize));
  }
};

QTEST_MAIN(TestArtResources)
#include "tst_artresources.moc"
