// Envelope editing and the preset galleries, with real mouse and key events
// on the work area and the gallery boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "app/EnvelopeEditor.h"
#include "app/GalleryBox.h"
#include "app/MainForm.h"
#include "app/SurfaceFrame.h"
#include "app/WorkArea.h"
#include "deform/Presets.h"
#include "effects/Presets.h"

namespace {

// Dialog answers for a window that must stay silent: every chooser comes back empty, every
// question gets yes, exec returns 0, and any message ends the whole run through qFatal with its
// title and text, so an error shown to the user cannot go unnoticed.
TDialogs Quiet() {
  TDialogs d;
  d.chooseColour = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
  d.chooseOpenFile = [](QWidget*, const QString&, const QString&) { return QString(); };
  d.chooseSaveFile = [](QWidget*, const QString&, const QString&, QString*) { return QString(); };
  d.confirm = [](QWidget*, const QString&, const QString&, QMessageBox::Icon) { return true; };
  d.tell = [](QWidget*, const QString& t, const QString& text, QMessageBox::Icon) {
    qFatal("unexpected message %s: %s", qPrintable(t), qPrintable(text));
  };
  d.exec = [](QDialog&) { return 0; };
  d.openUrl = [](const QUrl&) { return true; };
  return d;
}

// Writes vertices as "x,y" pairs joined by single spaces, so a line {{22,10},{428,10}} compares as
// "22,10 428,10" and a failure prints readable coordinates.
QString Show(const std::vector<TPoint>& v) {
  QStringList s;
  for (TPoint p : v) s << QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
  return s.join(QLatin1Char(' '));
}

}  // namespace

// Every test builds its own window through OnDeformPage and cleanup destroys it. The numbers below
// start from StartEnvelope(450, 200): top 22,10 to 428,10, bottom 22,190 to 428,190, centre handle
// 225,100 and turn handle 50 above it at 225,50.
class TestEnvelope : public QObject {
  Q_OBJECT

  std::unique_ptr<TMainForm> form;
  TWorkArea* area = nullptr;

  // Finds a child of the current form by object name and aborts the run when it is missing, so no
  // null pointer reaches the next line.
  template <typename T>
  T* W(const char* name) {
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no %s", name);
    return w;
  }
  // The form must be active and have started its first render before events are sent; then
  // PageControl1 goes to TabSheet4 and the radio button named by mode is clicked.
  void OnDeformPage(const char* mode = "MoveCheck") {
    form = std::make_unique<TMainForm>(Quiet());
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_VERIFY(form->RenderStarted());
    area = W<TWorkArea>("PaintBox1");
    W<QTabWidget>("PageControl1")->setCurrentWidget(W<QWidget>("TabSheet4"));
    W<QRadioButton>(mode)->click();
  }
  // The move to from before the press lets the editor pick the handle under the cursor, which a
  // plain move already sets. The middle move gives a drawn stroke a vertex of its own, such as
  // 220,25 for a stroke from 400,30 to 40,20.
  void Drag(QPoint from, QPoint to) {
    QTest::mouseMove(area, from);
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QTest::mouseMove(area, (from + to) / 2);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
  }
  TEnvelope Envelope() { return form->ReadDesign().envelope; }

 private slots:
  // Dropping the form after each test gives the next one fresh editor state.
  void cleanup() { form.reset(); }

  // Handles take hits up to 5 pixels off in x and y. From the corner at 22,10, both 27,15 and 17,5
  // grab handle 1. 28,16 is one pixel too far and falls back to handle 0, the whole envelope.
  // 220,45 reaches the turn handle at 225,50.
  void hoverCursorsFollowTheHandles_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("handle");
    QTest::newRow("5 right and below the top-left corner") << QPoint(27, 15) << int(Qt::SizeFDiagCursor) << 1;
    QTest::newRow("6 right and below it") << QPoint(28, 16) << int(Qt::SizeAllCursor) << 0;
    QTest::newRow("5 left and above it") << QPoint(17, 5) << int(Qt::SizeFDiagCursor) << 1;
    QTest::newRow("top-right corner") << QPoint(428, 10) << int(Qt::SizeBDiagCursor) << 2;
    QTest::newRow("bottom-left corner") << QPoint(22, 190) << int(Qt::SizeBDiagCursor) << 3;
    QTest::newRow("bottom-right corner") << QPoint(433, 195) << int(Qt::SizeFDiagCursor) << 4;
    QTest::newRow("centre handle") << QPoint(225, 100) << int(Qt::PointingHandCursor) << 5;
    QTest::newRow("turn handle") << QPoint(220, 45) << int(Qt::PointingHandCursor) << 6;
    QTest::newRow("inside, on no handle") << QPoint(100, 100) << int(Qt::SizeAllCursor) << 0;
  }
  void hoverCursorsFollowTheHandles() {
    QFETCH(QPoint, at);
    QFETCH(int, cursor);
    QFETCH(int, handle);
    OnDeformPage();
    QTest::mouseMove(area, at);
    QCOMPARE(int(area->cursor().shape()), cursor);
    QCOMPARE(form->Editor()->DragHandle(), handle);
  }

  // On tab 0 the corner at 22,10 shows no resize cursor, and a drag leaves the envelope and the
  // pass count untouched.
  void offTheDeformPageTheMouseDoesNothing() {
    OnDeformPage();
    W<QTabWidget>("PageControl1")->setCurrentIndex(0);
    const int passes = form->PassCount();
    QTest::mouseMove(area, QPoint(22, 10));
    QCOMPARE(area->cursor().shape(), Qt::ArrowCursor);
    Drag(QPoint(22, 10), QPoint(60, 60));
    QCOMPARE(Envelope(), StartEnvelope(450, 200));
    QCOMPARE(form->PassCount(), passes);
  }

  // The drag hits no handle and moves everything by +30,-20: 22,10 becomes 52,-10, the centre
  // 255,80, the turn handle 255,30, with one pass at release; the top line, x 52 to 458, then
  // holds 458 - 52 + 1 = 407 samples.
  void movingTheWholeEnvelopeMovesLinesAndHandles() {
    OnDeformPage();
    const int passes = form->PassCount();
    Drag(QPoint(100, 100), QPoint(130, 80));
    QCOMPARE(Show(Envelope().top), QStringLiteral("52,-10 458,-10"));
    QCOMPARE(Show(Envelope().bottom), QStringLiteral("52,170 458,170"));
    QCOMPARE(form->CenterHandle(), QPoint(255, 80));
    QCOMPARE(form->TurnHandle(), QPoint(255, 30));
    QCOMPARE(form->PassCount(), passes + 1);
    QCOMPARE(form->Lines()[TopLine].SampleCount(), 407);  // rasterised anew
  }

  // Twice the distance from the opposite corner doubles the envelope about it.
  void cornerDragScalesAboutTheOppositeCorner() {
    // The bottom-right corner's offset from the top-left corner, 406,180, becomes 812,360. The
    // centre 428,190 is the middle of 22..834 and 10..370, and the turn handle's 50 pixels above
    // it double to 100.
    OnDeformPage();
    Drag(QPoint(428, 190), QPoint(834, 370));
    QCOMPARE(Show(Envelope().top), QStringLiteral("22,10 834,10"));
    QCOMPARE(Show(Envelope().bottom), QStringLiteral("22,370 834,370"));
    QCOMPARE(form->CenterHandle(), QPoint(428, 190));
    QCOMPARE(form->TurnHandle(), QPoint(428, 90));
  }

  // Pulling the turn handle from 225,50 through the centre to 225,150 is half a turn about
  // 225,100. Each vertex goes to its mirror through the centre, 22,10 to 428,190, so both lines
  // reverse and trade places.
  void turnHandleHalfATurnTurnsBothLinesRound() {
    OnDeformPage();
    Drag(QPoint(225, 50), QPoint(225, 150));
    QCOMPARE(Show(Envelope().top), QStringLiteral("428,190 22,190"));
    QCOMPARE(Show(Envelope().bottom), QStringLiteral("428,10 22,10"));
    QCOMPARE(form->CenterHandle(), QPoint(225, 100));
  }

  void centreHandleMovesAloneAndRendersNothing() {
    OnDeformPage();
    const int passes = form->PassCount();
    Drag(QPoint(225, 100), QPoint(300, 120));
    QCOMPARE(form->CenterHandle(), QPoint(300, 120));
    QCOMPARE(Envelope(), StartEnvelope(450, 200));
    QCOMPARE(form->PassCount(), passes);
  }

  // A corner on its anchor cannot be scaled: the envelope stays as it is.
  void cornerOnItsAnchorLeavesTheEnvelope() {
    OnDeformPage();
    TDesign d = form->ReadDesign();
    d.envelope = {{{50, 50}, {100, 50}}, {{20, 80}, {50, 50}}};  // bottom-right corner = top-left corner
    form->WriteDesign(d);
    W<QRadioButton>("MoveCheck")->click();
    // Both the top-left and the bottom-right corner sit at 50,50, so the grabbed corner is at zero
    // distance from its anchor and no scale follows from the drag to 90,90.
    Drag(QPoint(50, 50), QPoint(90, 90));
    QCOMPARE(Envelope(), d.envelope);
  }

  void editPointsDragsTheLastVertexUnderTheCursor() {
    OnDeformPage("EdPointsCheck");
    TDesign d = form->ReadDesign();
    d.envelope.top = {{100, 10}, {104, 12}, {300, 10}};  // two vertices under one cursor
    form->WriteDesign(d);
    const int passes = form->PassCount();
    // 102,11 is within 5 pixels of both 100,10 and 104,12.
    QTest::mouseMove(area, QPoint(102, 11));
    QCOMPARE(area->cursor().shape(), Qt::PointingHandCursor);
    // The later vertex, 104,12, moves by the drag's 10,20 to 114,32.
    Drag(QPoint(102, 11), QPoint(112, 31));
    QCOMPARE(Show(Envelope().top), QStringLiteral("100,10 114,32 300,10"));
    QCOMPARE(form->PassCount(), passes + 1);
    // Away from every vertex, the one hovered last is still grabbed.
    QTest::mouseMove(area, QPoint(200, 100));
    QCOMPARE(area->cursor().shape(), Qt::ArrowCursor);
    // The vertex hovered earlier, now 114,32, moves by this 1,1 to 115,33.
    Drag(QPoint(200, 100), QPoint(201, 101));
    QCOMPARE(Show(Envelope().top), QStringLiteral("100,10 115,33 300,10"));
  }

  void drawingTwoStrokesReplacesTheEnvelope() {
    OnDeformPage("DrawFace");
    const int passes = form->PassCount();
    QTest::mouseMove(area, QPoint(100, 50));
    QCOMPARE(area->cursor().shape(), Qt::BitmapCursor);  // the brush
    // The top line from right to left keeps its order.
    Drag(QPoint(400, 30), QPoint(40, 20));
    // The first stroke is only held: the envelope stays at its start and no pass runs until the
    // second line exists.
    QCOMPARE(Envelope(), StartEnvelope(450, 200));
    QCOMPARE(form->Editor()->DrawnLines(), 1);
    QCOMPARE(form->PassCount(), passes);
    // A click without a move is a line of one vertex.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(200, 180));
    // Only after the second stroke does the envelope change. The top takes the first stroke's
    // three vertices in drawn order, the bottom takes the lone click point and yields no samples,
    // and the mode returns to MoveCheck after one pass.
    QCOMPARE(Show(Envelope().top), QStringLiteral("400,30 220,25 40,20"));
    QCOMPARE(Show(Envelope().bottom), QStringLiteral("200,180"));
    QCOMPARE(form->Lines()[BottomLine].SampleCount(), 0);
    QCOMPARE(form->Lines()[TopLine].GetSample(0), (TPoint{400, 30}));
    QVERIFY(W<QRadioButton>("MoveCheck")->isChecked());
    QCOMPARE(form->PassCount(), passes + 1);
  }

  void leavingThePageWhileDrawingDropsTheHalfDrawnEnvelope() {
    OnDeformPage("DrawFace");
    Drag(QPoint(400, 30), QPoint(40, 20));
    // A page change with one stroke drawn returns to MoveCheck and drops that stroke.
    W<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QVERIFY(W<QRadioButton>("MoveCheck")->isChecked());
    QCOMPARE(form->Editor()->DrawnLines(), 0);
    QCOMPARE(form->Lines()[DrawnTopLine].Count(), 0);
  }

  void keyboardNudgesThroughTheTimerAndEscapeUndoesADrag() {
    OnDeformPage();
    area->setFocus();
    const int passes = form->PassCount();
    QTest::keyClick(area, Qt::Key_Right);  // nothing selected: the whole envelope
    // One pixel to the right at once, 22,10 428,10 to 23,10 429,10, but the pass waits for Timer1.
    QCOMPARE(Show(Envelope().top), QStringLiteral("23,10 429,10"));
    QCOMPARE(form->PassCount(), passes);
    QVERIFY(W<QTimer>("Timer1")->isActive());
    QTest::keyClick(area, Qt::Key_Tab);  // the top-left corner
    QCOMPARE(form->Editor()->KeyTarget(), 0);
    QTest::keyClick(area, Qt::Key_Tab);  // the top-right corner
    QTest::keyClick(area, Qt::Key_Down, Qt::ShiftModifier);
    // The top-right corner 10 down: scaled about the bottom-left corner.
    QCOMPARE(Show(Envelope().top), QStringLiteral("23,12 425,12"));
    // Scaling about the anchor 23,190 by the change in distance fits these numbers. The offset
    // 406,-180, about 444.1 long, becomes 406,-170, about 440.2, a factor near 0.991. That shrinks
    // the width to about 402 (x 425) and the height to about 178 (y 12).
    QCOMPARE(Show(Envelope().bottom), QStringLiteral("23,190 425,190"));
    QTRY_COMPARE(form->PassCount(), passes + 1);  // one pass, after the timer

    // Escape in the middle of a drag puts everything back.
    const TEnvelope before = Envelope();
    const QPoint centre = form->CenterHandle();
    // The drag starts and moves; Escape comes before the release, and the release afterwards must
    // not apply the move again.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(area, QPoint(150, 150));
    QTest::keyClick(area, Qt::Key_Escape);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(150, 150));
    QCOMPARE(Envelope(), before);
    QCOMPARE(form->CenterHandle(), centre);
    QVERIFY(!form->Editor()->Dragging());
  }

  // Each gallery's cells hold their gap pixels; past the last picture
  // nothing is hit.
  void galleryHitTests_data() {
    // Cells are 65 by 33 pixels and counted down each column first, so the width is 65 times
    // ceil(count / rows): 27 envelopes in 3 rows make 9 columns, 585 pixels.
    QTest::addColumn<QString>("gallery");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::newRow("envelopes") << QStringLiteral("VFormPaint") << 3 << 27;
    QTest::newRow("3D borders") << QStringLiteral("KantePaint") << 2 << 11;
    QTest::newRow("shadows") << QStringLiteral("SchattenPaint") << 2 << 8;
    QTest::newRow("frames") << QStringLiteral("RahmenPaint") << 3 << 5;
  }
  void galleryHitTests() {
    QFETCH(QString, gallery);
    QFETCH(int, rows);
    QFETCH(int, count);
    OnDeformPage();
    auto* g = form->findChild<TGalleryBox*>(gallery);
    QCOMPARE(g->Rows(), rows);
    g->Relayout();
    QCOMPARE(g->width(), ((count + rows - 1) / rows) * 65);
    QCOMPARE(g->CellAt(QPoint(64, 0)), 0);     // the gap column right of picture 0
    QCOMPARE(g->CellAt(QPoint(0, 32)), 0);     // the gap row below it
    QCOMPARE(g->CellAt(QPoint(65, 0)), rows);  // the next column's first picture
    QCOMPARE(g->CellAt(QPoint(0, 33)), 1);
    const QRect last = g->CellRect(count - 1);
    QCOMPARE(g->CellAt(last.topLeft()), count - 1);
    // With a part-filled last column, the place below the last picture is empty: 11 borders in 2
    // rows end with cell 10 at the top of column 5, and below it is -1.
    if (count % rows != 0) QCOMPARE(g->CellAt(last.topLeft() + QPoint(0, 33)), -1);
    QCOMPARE(g->CellAt(QPoint(g->width() + 1, 0)), -1);
  }

  void envelopePresetReplacesTheLinesOnce() {
    OnDeformPage();
    auto* g = W<TGalleryBox>("VFormPaint");
    W<QDoubleSpinBox>("SpiralEd")->setValue(0.6);
    const int passes = form->PassCount();
    // One click renders at once and marks the cell; the top then equals PresetVertices for a 450
    // by 200 picture at 0.6 windings.
    QTest::mouseClick(g, Qt::LeftButton, {}, g->CellRect(kSpiralPreset).center());
    QCOMPARE(form->PassCount(), passes + 1);
    QCOMPARE(g->Selection(), kSpiralPreset);
    QCOMPARE(Envelope().top.size(), 15u);  // 0.6 windings: N = 14
    const TPresetVertices v = PresetVertices(kSpiralPreset, 450, 200, 0.6);
    QCOMPARE(Envelope().top, v.top);
    QCOMPARE(form->CenterHandle(), QPoint(225, 100));  // the handles stay
    // The other galleries keep their marks.
    QCOMPARE(W<TGalleryBox>("KantePaint")->Selection(), 0);
  }

  void bevelAndShadowPresetsSetEveryControlAndRenderOnce() {
    OnDeformPage();
    W<QTabWidget>("PageControl1")->setCurrentIndex(4);
    auto* kante = W<TGalleryBox>("KantePaint");
    int passes = form->PassCount();
    QTest::mouseClick(kante, Qt::LeftButton, {}, kante->CellRect(2).center());
    // A gallery click renders at once and leaves Timer1 stopped.
    QCOMPARE(form->PassCount(), ++passes);
    QVERIFY(!W<QTimer>("Timer1")->isActive());
    TBevelSettings expected;
    // Preset 2 applied to default settings gives the expected bevel, which every control must
    // match, KLichtEd showing 300.
    ApplyBevelPreset(expected, 2);
    QCOMPARE(form->ReadDesign().settings.bevel, expected);
    QCOMPARE(W<QSpinBox>("KLichtEd")->value(), 300);
    QTest::mouseClick(kante, Qt::LeftButton, {}, kante->CellRect(0).center());  // off, base values
    QCOMPARE(form->PassCount(), ++passes);
    QCOMPARE(form->ReadDesign().settings.bevel, TBevelSettings{});

    // The third shadow picture: column 1, row 0.
    W<QTabWidget>("PageControl1")->setCurrentIndex(5);
    auto* schatten = W<TGalleryBox>("SchattenPaint");
    // With 2 rows, x 75 is in column 1 (65 to 129) and y 10 in row 0, so the cell is 1 * 2 + 0 =
    // 2.
    QTest::mouseClick(schatten, Qt::LeftButton, {}, QPoint(65 + 10, 10));
    QCOMPARE(form->PassCount(), ++passes);
    const TShadowSettings s = form->ReadDesign().settings.shadow;
    QVERIFY(s.on);
    QCOMPARE(s.density, 15);
    QCOMPARE(s.softness, 5);
    QCOMPARE(s.right, 10);
    QCOMPARE(s.bottom, 10);
    QCOMPARE(s.colour, kBlack);
    QCOMPARE(schatten->Selection(), 2);
    QCOMPARE(kante->Selection(), 0);
  }

  void edgeGalleryEnablesColourAndHeightByStyle() {
    OnDeformPage();
    W<QTabWidget>("PageControl1")->setCurrentIndex(6);
    auto* rahmen = W<TGalleryBox>("RahmenPaint");
    // Every frame style renders once when clicked; RColorBtn is enabled for style 1 only and
    // RHochEd for style 4 only.
    for (int style = 0; style < kFrameStyleCount; ++style) {
      const int passes = form->PassCount();
      QTest::mouseClick(rahmen, Qt::LeftButton, {}, rahmen->CellRect(style).center());
      QCOMPARE(form->PassCount(), passes + 1);
      QCOMPARE(int(form->ReadDesign().settings.frame.style), style);
      QCOMPARE(W<QWidget>("RColorBtn")->isEnabled(), style == 1);
      QCOMPARE(W<QSpinBox>("RHochEd")->isEnabled(), style == 4);
    }
    // Now a frame is on: its width renders through the timer.
    W<QSpinBox>("RBreitEd")->stepUp();
    // The loop ends on style kFrameStyleCount - 1, so the width step is debounced through Timer1
    // instead of rendering.
    QVERIFY(W<QTimer>("Timer1")->isActive());
  }

  // Pictures of the Deform page for looking at: each mode, a drag under way.
  void screenshotsOfTheModes() {
    const QString dir = qEnvironmentVariable("ZINTARA_SCREENSHOTS");
    if (dir.isEmpty()) QSKIP("set ZINTARA_SCREENSHOTS to a folder");
    // Saves a grab of the whole form mid-interaction as name.png in the chosen folder.
    auto shot = [&](const char* name) {
      form->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + ".png");
    };
    OnDeformPage();
    // Pressed on the turn handle and moved without release, so the first picture shows a turn in
    // progress.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(225, 50));
    QTest::mouseMove(area, QPoint(300, 90));
    shot("deform-move-turning");
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(300, 90));
    shot("deform-move-turned");
    W<QRadioButton>("EdPointsCheck")->click();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(428, 190));
    QTest::mouseMove(area, QPoint(400, 160));
    shot("deform-edit-dragging");
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(400, 160));
    W<QRadioButton>("DrawFace")->click();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(30, 40));
    // Steps of 15 pixels from x 30 while y zigzags: x 30 gives 40 - 2 * 5 = 30, x 45 gives 25, x
    // 60 gives 40, x 75 gives 35.
    for (int x = 30; x < 420; x += 15) QTest::mouseMove(area, QPoint(x, 40 - (x / 15 % 4) * 5));
    shot("deform-draw-stroke");
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(420, 40));
  }

  void galleriesAnswerTheKeyboard() {
    OnDeformPage();
    auto* g = W<TGalleryBox>("VFormPaint");
    g->setFocus();
    const int passes = form->PassCount();
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Right);  // row 1, column 1: picture 4
    // Arrow keys only move the gallery's focus; Space then picks it, and with 3 rows column 1, row
    // 1 is cell 1 * 3 + 1 = 4.
    QCOMPARE(form->PassCount(), passes);
    QTest::keyClick(g, Qt::Key_Space);
    QCOMPARE(form->PassCount(), passes + 1);
    QCOMPARE(g->Selection(), 4);
  }
};

// Runs each private slot as a test, with cleanup after each.
QTEST_MAIN(TestEnvelope)
#include "tst_envelope.moc"
