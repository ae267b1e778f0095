/*
 * The text engine lays out the lines, and the text layer sizes itself to that block and fits a
 * font into it. RenderText then fills TPictures' TextDib with the coloured layer and MaskDib with
 * the coverage: 0 in letters, 255 where empty, a shadow shade between. The tests check each stage
 * in order: measuring and alignment, layer geometry and font fitting, shadow margins, surface
 * tiling and texture conversion, bevel passes, and finally whole layers. The last test rebuilds
 * the layer from single raster operations and requires identical bytes on one and three threads.
 */
#include <gtest/gtest.h>

#include <random>

#include <QFontDatabase>

#include <QImage>
#include <QRect>

#include "deform/Contour.h"
#include "effects/Shadow.h"
#include "render/TextEngine.h"
#include "render/TextLayer.h"
#include "support/DibTestUtil.h"
#include "support/ScopedThreads.h"

namespace {

// Bounding box of the pixels (x, y from the top) whose first byte satisfies pred.
template <class Pred>
QRect BlueBox(const TDib& d, Pred pred, int rowFrom = 0, int rowTo = -1) {
  // A negative rowTo means through the last row. The box grows by union, so no matching pixel
  // leaves a null QRect.
  if (rowTo < 0) rowTo = DibHeight(d);
  QRect box;
  for (int y = rowFrom; y < rowTo; ++y)
    for (int x = 0; x < DibWidth(d); ++x)
      if (pred(PixelAt(d, x, y)[0])) box |= QRect(x, y, 1, 1);
  return box;
}
// Letter pixels in the mask have a first byte of 0.
QRect LetterBox(const TDib& mask, int rowFrom = 0, int rowTo = -1) {
  return BlueBox(
      mask, [](uint8_t b) { return b == 0; }, rowFrom, rowTo);
}

// Ink is any grayscale byte below 128, that is, pixels Draw darkened on the white canvas.
QRect InkBox(const QImage& img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.constScanLine(y)[x] < 128) box |= QRect(x, y, 1, 1);
  return box;
}

TTextSettings Text(QStringList lines, TAlign align = TAlign::Left) {
  TTextSettings t;
  t.lines = std::move(lines);
  t.align = align;
  return t;
}

// A white one-byte-per-pixel canvas for TTextEngine::Draw, which darkens the glyph pixels.
QImage White(int w, int h) {
  QImage img(w, h, QImage::Format_Grayscale8);
  img.fill(255);
  return img;
}

}  // namespace

// ---- text engine --------------------------------------------------------

TEST(TextEngine, BlockIsWidestLineByAllLinesForEveryLineBreak) {
  // CR, CRLF and LF each count as one break, so all three texts give three lines. The block is as
  // wide as the widest line and three line heights tall.
  for (const char* text : {"ab\rWWWWW\rc", "ab\r\nWWWWW\r\nc", "ab\nWWWWW\nc"}) {
    SCOPED_TRACE(text);
    TTextEngine e(QString::fromLatin1(text), TTextSettings{});
    ASSERT_EQ(e.LineCount(), 3);
    EXPECT_GT(e.LineWidth(1), e.LineWidth(0));
    EXPECT_GT(e.LineWidth(1), e.LineWidth(2));
    EXPECT_EQ(e.Measure(), QSize(e.LineWidth(1), 3 * e.LineHeight()));
  }
  // A lone CR yields two empty lines: zero width but two line heights.
  TTextEngine twoEmpty(QStringLiteral("\r"), TTextSettings{});
  EXPECT_EQ(twoEmpty.Measure(), QSize(0, 2 * twoEmpty.LineHeight()));
}

TEST(TextEngine, HeightsMapToPixelSizes) {
  TTextEngine e(QStringLiteral("Hg"), TTextSettings{});
  EXPECT_EQ(e.PixelSize(), 16);  // the memo's -16
  // A negative height is taken as the pixel size itself, so -40 gives 40.
  e.SetHeight(-40);
  EXPECT_EQ(e.PixelSize(), 40);
  const int cell40 = e.LineHeight();
  // A positive height asks for the cell (ascent + descent), as the window system does.
  e.SetHeight(cell40);
  EXPECT_NEAR(e.PixelSize(), 40, 1);
  // Widths scale with the size: the fitting relies on it.
  e.SetHeight(-40);
  const int width40 = e.Measure().width();
  e.SetHeight(-400);
  // Ten times the size gives ten times the width, within 10 pixels.
  EXPECT_NEAR(e.Measure().width(), 10 * width40, 10);
}

TEST(TextEngine, BoldIsWider) {
  TTextSettings plain;
  plain.fontName = QStringLiteral("DejaVu Sans");
  TTextSettings bold = plain;
  bold.bold = true;
  TTextEngine regular(QStringLiteral("Quobrell"), plain), heavy(QStringLiteral("Quobrell"), bold);
  EXPECT_GT(heavy.Measure().width(), regular.Measure().width());
}

// A missing "... Black" family keeps its heavy weight in the substitute.
TEST(TextEngine, MissingBlackFamilyStaysHeavy) {
  // The substitution is checked only where the family is absent. Both regular and bold then come
  // out with the Black weight.
  if (QFontDatabase::hasFamily(QStringLiteral("Arial Black"))) GTEST_SKIP() << "Arial Black is installed";
  EXPECT_EQ(MakeTextFont(TTextSettings{}).weight(), QFont::Black);
  TTextSettings bold;
  bold.bold = true;
  EXPECT_EQ(MakeTextFont(bold).weight(), QFont::Black);
}

// The block that is measured is where the glyphs go, at any size.
TEST(TextEngine, InkStaysInsideTheMeasuredBlock) {
  // Three sizes by three alignments; the trace value px * 10 + align names the case.
  for (int px : {16, 37, 120}) {
    for (int align = 0; align < 3; ++align) {
      SCOPED_TRACE(px * 10 + align);
      TTextEngine e(QStringLiteral("Quobrell\rZaZ"), TTextSettings{});
      e.SetHeight(-px);
      const QSize block = e.Measure();
      QImage img = White(block.width() + 40, block.height() + 40);
      // The image is 40 pixels larger each way than the block, so ink spilling past the block at
      // offset (13, 7) would still be seen.
      e.Draw(img, 13, 7, TAlign(align));
      const QRect ink = InkBox(img);
      ASSERT_FALSE(ink.isNull());
      EXPECT_TRUE(QRect(QPoint(13, 7), block).contains(ink))
          << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
      // ...and fills most of it: the fitting is only as good as this.
      EXPECT_GT(ink.width(), block.width() * 9 / 10);
      // Height needs only 8/10 of the block, against 9/10 for width.
      EXPECT_GT(ink.height(), block.height() * 8 / 10);
    }
  }
}

TEST(TextEngine, AlignmentPlacesShortLinesInsideTheBlock) {
  TTextEngine e(QStringLiteral("WWWWWWWW\ri"), TTextSettings{});
  e.SetHeight(-30);
  // spare is the room the short line leaves. Centred uses integer spare / 2, right uses all of it,
  // and the widest line always gets 0.
  const int spare = e.Measure().width() - e.LineWidth(1);
  ASSERT_GT(spare, 100);
  EXPECT_EQ(e.LineOffset(1, TAlign::Left), 0);
  EXPECT_EQ(e.LineOffset(1, TAlign::Centred), spare / 2);
  EXPECT_EQ(e.LineOffset(1, TAlign::Right), spare);
  EXPECT_EQ(e.LineOffset(0, TAlign::Right), 0);
}

// ---- geometry ------------------------------------------------------------

TEST(TextLayer, TextAndAlignment) {
  // An empty list or a single empty line becomes one space, so there is always a block to measure.
  // Lines are joined with CR, so two empty lines give only "\r".
  EXPECT_EQ(LayerText({}), QStringLiteral(" "));
  EXPECT_EQ(LayerText({QString()}), QStringLiteral(" "));
  EXPECT_EQ(LayerText({"Quobrell", "ZaZ"}), QStringLiteral("Quobrell\rZaZ"));
  EXPECT_EQ(LayerText({"", ""}), QStringLiteral("\r"));
}

TEST(TextLayer, SizeTakesTheBlocksAspect) {
  struct Case {
    int p, tw, th, w, h;
    bool raised;
  } cases[] = {
      {450, 100, 38, 450, 171, false},  // wider than tall: 450 * 38 div 100
      {450, 40, 57, 315, 450, false},   // taller than wide: 450 * 40 div 57
      {450, 30, 30, 450, 450, false},   // square: the "otherwise" branch
      {450, 10000, 5, 450, 1, true},    // a very long line would give no rows
      {450, 0, 38, 1, 450, true},       // empty lines only would give no columns
  };
  // raised starts at the opposite of the expected value, so the test sees that LayerSize writes
  // it. The cases trace as 450 * 38 / 100 = 171, 450 * 40 / 57 = 315, and 450 * 5 / 10000 = 0,
  // which is raised to 1.
  for (const Case& c : cases) {
    bool raised = !c.raised;
    EXPECT_EQ(LayerSize(c.p, c.tw, c.th, &raised), QSize(c.w, c.h)) << c.tw << "x" << c.th;
    EXPECT_EQ(raised, c.raised);
  }
}

TEST(TextLayer, LayerSidesFollowTheMeasuredBlock) {
  TSettings s;
  s.text = Text({"Quobrell"});
  TTextLayerGeometry g = TextLayerGeometry(s);
  ASSERT_LT(g.textHeight, g.textWidth);
  EXPECT_EQ(g.width, 450);
  // A wide block takes the layer width 450 and scales the height by integer division.
  EXPECT_EQ(g.height, 450 * g.textHeight / g.textWidth);

  s.text = Text({"ab", "c", "de"});
  g = TextLayerGeometry(s);
  ASSERT_GE(g.textHeight, g.textWidth);
  EXPECT_EQ(g.height, 450);
  // A tall block takes the height 450 and scales the width.
  EXPECT_EQ(g.width, 450 * g.textWidth / g.textHeight);

  // An empty memo is laid out as one space.
  s.text = Text({});
  g = TextLayerGeometry(s);
  TTextEngine space(QStringLiteral(" "), TTextSettings{});
  EXPECT_EQ(g.text, QStringLiteral(" "));
  EXPECT_EQ(g.textWidth, space.Measure().width());
  EXPECT_EQ(g.textHeight, space.Measure().height());
}

TEST(TextLayer, FontGrowsToTheLargestHeightThatFits) {
  TSettings s;
  TTextEngine e(LayerText(s.text.lines), s.text);
  // Passing the engine leaves it at the fitted height, so the sizes measured next are those of the
  // fitted font.
  const TTextLayerGeometry g = TextLayerGeometry(s, e);
  EXPECT_EQ(e.Height(), g.fittedHeight);
  // Heights are negative pixel sizes, so a value below -16 means the font grew past the default.
  EXPECT_LT(g.fittedHeight, -16);
  const QSize fits = e.Measure();
  EXPECT_LE(fits.width(), g.width);
  EXPECT_LE(fits.height(), g.height);
  // One height step larger overflows in at least one direction, which shows the fitted height is
  // the largest that fits.
  e.SetHeight(g.fittedHeight - 1);
  EXPECT_TRUE(e.Measure().width() > g.width || e.Measure().height() > g.height);
}

TEST(TextLayer, FittingStopsAtTheMemosFontOrOneBelowIt) {
  // FitFontHeight returns the memo's height when even that is too large. When its loop never runs,
  // it returns one pixel smaller and leaves the engine there.
  TTextEngine e(QStringLiteral("Quobrell"), TTextSettings{});
  // Too large already at the memo's size: stays there.
  EXPECT_EQ(FitFontHeight(e, 20, 200), -16);
  // A margin larger than the layer: the loop never runs, one pixel smaller.
  e.SetHeight(-16);
  EXPECT_EQ(FitFontHeight(e, -5, 100), -15);
  // The engine is left at the returned height.
  EXPECT_EQ(e.PixelSize(), 15);

  TSettings s;
  s.width = 60;
  s.text = Text({"Quobrell"});
  s.shadow.on = true;
  s.shadow.right = -100;  // mx = 100 > W = 60
  s.shadow.bottom = 0;
  // The same one-pixel-smaller result is reached through TextLayerGeometry, when a shadow margin
  // exceeds the layer width.
  EXPECT_EQ(TextLayerGeometry(s).fittedHeight, -15);
}

TEST(TextLayer, ShadowRoomOnlyForTheStraightDirection) {
  TSettings s;
  s.shadow.on = true;
  s.shadow.right = -10;
  s.shadow.bottom = 10;
  TTextEngine e(LayerText(s.text.lines), s.text);
  TTextLayerGeometry g = TextLayerGeometry(s, e);
  // A negative right offset reserves room on the left: the letters move to ox = 10 and the shadow
  // sits at sx = 0. A positive bottom offset leaves the letters at oy = 0 and puts the shadow at
  // sy = 10.
  EXPECT_EQ(QRect(g.ox, g.oy, g.mx, g.my), QRect(10, 0, 10, 10));
  EXPECT_EQ(QPoint(g.sx, g.sy), QPoint(0, 10));
  // Fitted to the layer less the margins.
  EXPECT_LE(e.Measure().width(), g.width - 10);
  // The font is fitted into the layer less both margins.
  EXPECT_LE(e.Measure().height(), g.height - 10);
  e.SetHeight(g.fittedHeight - 1);
  EXPECT_TRUE(e.Measure().width() > g.width - 10 || e.Measure().height() > g.height - 10);

  s.shadow.bottom = -7;
  g = TextLayerGeometry(s);
  // With bottom -7, the letters move down to oy = 7 and the shadow row becomes 0.
  EXPECT_EQ(QRect(g.ox, g.oy, g.mx, g.my), QRect(10, 7, 10, 7));
  EXPECT_EQ(QPoint(g.sx, g.sy), QPoint(0, 0));

  for (TShadowDirection direction : {TShadowDirection::Left, TShadowDirection::Right}) {
    s.shadow.direction = direction;
    g = TextLayerGeometry(s);
    // Slanted shadows reserve no margin and keep the raw offsets (-10, -7) as their position.
    EXPECT_EQ(QRect(g.ox, g.oy, g.mx, g.my), QRect(0, 0, 0, 0));
    EXPECT_EQ(QPoint(g.sx, g.sy), QPoint(-10, -7));
  }
  s.shadow.direction = TShadowDirection::Straight;
  s.shadow.on = false;
  // With the shadow off, the leftover offsets must not affect the fit.
  EXPECT_EQ(TextLayerGeometry(s).fittedHeight, TextLayerGeometry(TSettings{}).fittedHeight);
}

TEST(TextLayer, ShadowShade) {
  // All four cases agree with 255 * (100 - density) / 100 truncated: density 15 gives 216.75,
  // truncated to 216.
  const std::pair<int, int> cases[] = {{100, 0}, {15, 216}, {1, 252}, {50, 127}};
  for (auto [density, shade] : cases) EXPECT_EQ(ShadowShade(density), shade) << density;
}

// ---- surface ---------------------------------------------------------------

TEST(TextLayer, TileGrid) {
  // The grid holds w / tw + 2 columns by h / th + 2 rows. Here 450 / 256 = 1 gives 3 columns and
  // 150 / 256 = 0 gives 2 rows. At multiplies the indices by the tile size.
  const TTileGrid grid = SurfaceTileGrid(450, 150, 256, 256);
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(grid.rows, 2);
  EXPECT_EQ(grid.At(2, 1), QPoint(512, 256));

  // A colour tile of the layer's size: nine positions, only the first inside.
  const TTileGrid colour = SurfaceTileGrid(450, 150, 450, 150);
  EXPECT_EQ(colour.columns * colour.rows, 9);
  EXPECT_EQ(colour.At(colour.columns - 1, colour.rows - 1), QPoint(900, 300));

  // A one-pixel tile over the widest picture: ten thousand columns, no list.
  const TTileGrid tiny = SurfaceTileGrid(9999, 9999, 1, 1);
  EXPECT_EQ(tiny.columns, 10001);
  // A zero-width tile gives no columns at all.
  EXPECT_EQ(SurfaceTileGrid(450, 150, 0, 5).columns, 0);
}

namespace {

// The tiling as first written: every tile position in a list, each tile
// ANDed in clipped to the picture.
void ReferenceAndTiles(const TDib& target, const TDib& tile) {
  const int w = DibWidth(target), h = DibHeight(target);
  const int tw = DibWidth(tile), th = DibHeight(tile);
  std::vector<QPoint> positions;
  // The same positions the grid counts, w / tw + 2 by h / th + 2. Some lie wholly outside the
  // picture and are skipped below.
  for (int i = 0; i <= w / tw + 1; ++i)
    for (int j = 0; j <= h / th + 1; ++j) positions.emplace_back(i * tw, j * th);
  for (const QPoint& at : positions) {
    const int x0 = at.x(), y0 = at.y();
    if (x0 >= w || y0 >= h) continue;
    // Tiles at the right and bottom edges are clipped to the picture.
    const int columns = std::min(tw, w - x0), rows = std::min(th, h - y0);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* in = DibLine(tile, r);
      // Three bytes a pixel, so the tile's column x0 starts 3 * x0 bytes into the row.
      uint8_t* out = DibLine(target, y0 + r) + 3 * x0;
      for (int b = 0; b < 3 * columns; ++b) out[b] &= in[b];
    }
  }
}

}  // namespace

TEST(TextLayer, TilingMatchesTheTileListOnRandomSizes) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 60; ++trial) {
    const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 120);
    // Every third trial uses tiles of at most 7 by 5, which gives many tiles and partial edges.
    // The others often use tiles larger than the picture.
    const int tw = 1 + int(rng() % (trial % 3 == 0 ? 7 : 400)),
              th = 1 + int(rng() % (trial % 3 == 0 ? 5 : 200));
    const TDibOwner tile = RandomDib24(tw, th, rng());
    // Both targets come from the same seed, so they start identical.
    TDibOwner fast = RandomDib24(w, h, unsigned(trial));
    TDibOwner slow = RandomDib24(w, h, unsigned(trial));
    AndSurfaceTiles(*fast, *tile);
    ReferenceAndTiles(*slow, *tile);
    ASSERT_TRUE(SamePixels(*fast, *slow)) << w << "x" << h << " tile " << tw << "x" << th;
  }
}

TEST(TextLayer, TilesAreAndedFromTheTopLeftAndClipped) {
  TDibOwner target = SolidDib24(5, 3, 255, 255, 255);
  TDibOwner tile = SolidDib24(2, 2, 0, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) PixelAt(*tile, x, y)[0] = uint8_t(10 * (2 * y + x + 1));
  // A preset 0x0f shows that the tile is ANDed, not copied.
  PixelAt(*target, 4, 2)[0] = 0x0f;  // AND, not copy
  AndSurfaceTiles(*target, *tile);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // The tile repeats every 2 pixels from the top-left. At (3, 2) the value is 10 * (0 + 1 + 1)
      // = 20.
      const uint8_t want = uint8_t(10 * (2 * (y % 2) + (x % 2) + 1));
      EXPECT_EQ(PixelAt(*target, x, y)[0], (x == 4 && y == 2) ? (want & 0x0f) : want) << x << "," << y;
      // The tile's green bytes are 0, so ANDing clears the white green byte.
      EXPECT_EQ(PixelAt(*target, x, y)[1], 0);
    }
}

TEST(TextLayer, TexturesOfAnyDepthBecome24Bit) {
  TDib indexed;
  newdib(indexed, 3, 2, 8, nullptr, 0);
  // TRgbQuad is written blue first here, so palette entry 7 expands to bytes 1, 2, 3.
  DibColors(indexed)[7] = TRgbQuad{1, 2, 3, 0};
  DibLine(indexed, 1)[2] = 7;
  TDibOwner owner(indexed);
  TDibOwner out = SurfaceTexture24(indexed);
  ASSERT_EQ(DibBitCount(*out), 24);
  EXPECT_EQ(PixelAt(*out, 2, 1)[0], 1);
  EXPECT_EQ(PixelAt(*out, 2, 1)[2], 3);

  TDib mono;
  newdib(mono, 9, 1, 1, nullptr, 0);
  DibColors(mono)[1] = TRgbQuad{200, 100, 50, 0};
  // In a 1-bit row the high bit of byte 1 is pixel 8, so pixel 8 takes palette entry 1 and pixel 7
  // takes entry 0.
  DibLine(mono, 0)[1] = 0x80;  // pixel 8
  TDibOwner monoOwner(mono);
  out = SurfaceTexture24(mono);
  EXPECT_EQ(PixelAt(*out, 8, 0)[0], 200);
  EXPECT_EQ(PixelAt(*out, 7, 0)[0], DibColors(mono)[0].rgbBlue);

  // An empty TDib still yields a 10 by 10 picture.
  out = SurfaceTexture24(TDib{});
  EXPECT_EQ(QSize(DibWidth(*out), DibHeight(*out)), QSize(10, 10));
}

// ---- 3D border ---------------------------------------------------------------

TEST(TextLayer, BevelPassesInOrder) {
  TSettings s;
  s.bevel.angle = -45;
  s.bevel.candlepower = 200;
  s.bevel.width = 37;
  s.bevel.profile1 = TProfile::Linear;
  s.bevel.profile2 = TProfile::Concave;
  s.bevel.background2 = true;
  s.background = TSurfaceSettings{TSurfaceKind::Texture, MakeColor(10, 20, 30), 0, {}};
  std::vector<TBevelParams> passes = BevelPassParams(s);
  // Three rays give three passes that share width, colour and profiles and differ only in angle
  // and light factor, with the set angle last. The long doubles are compared exactly, so the code
  // must produce these values bit for bit.
  ASSERT_EQ(passes.size(), 3u);
  const double angles[] = {-90, 0, -45};
  const long double lights[] = {(30.0L / 7) / 2.0L, (30.0L / 7) / 2.0L, 3 / 2.0L};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(passes[i].angle, angles[i]);
    EXPECT_EQ(passes[i].lightFactor, lights[i]);
    EXPECT_EQ(passes[i].widthFactor, 37 / 200.0);
    EXPECT_EQ(passes[i].red, 10);
    EXPECT_EQ(passes[i].green, 20);
    EXPECT_EQ(passes[i].blue, 30);
    EXPECT_EQ(passes[i].profile1, 1);
    EXPECT_EQ(passes[i].profile2, 3);
    EXPECT_TRUE(passes[i].backgroundTextured);
    EXPECT_FALSE(passes[i].part1ShowsBackground);
    EXPECT_TRUE(passes[i].part2ShowsBackground);
  }
  s.bevel.threeRays = false;
  s.bevel.candlepower = 300;
  passes = BevelPassParams(s);
  // With one ray there is a single pass at the set angle, with a light factor of 1 / 3 for
  // candlepower 300.
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].angle, -45);
  EXPECT_EQ(passes[0].lightFactor, 1 / (300 / 100.0L));
}

// ---- the whole layer -----------------------------------------------------------

class TextLayerRender : public ::testing::Test {
 protected:
  // Each call builds a fresh TPictures and passes only the fixture's texture, which is null unless
  // a test installs one.
  TPictures Render(const TSettings& s) {
    TPictures p;
    p.FontTextureDib = texture.get();
    RenderText(s, p);
    return p;
  }
  TDibOwner texture;
};

TEST_F(TextLayerRender, LettersAreBlackInTheMaskAndColouredInTheLayer) {
  TSettings s;
  // MakeColor(0, 0, 255) lands in the blue byte, checked as byte 0 below.
  s.letters.colour = MakeColor(0, 0, 255);
  const TPictures p = Render(s);
  const TTextLayerGeometry g = TextLayerGeometry(s);
  ASSERT_TRUE(p.TextDib && p.MaskDib);
  ASSERT_EQ(QSize(DibWidth(*p.MaskDib), DibHeight(*p.MaskDib)), QSize(g.width, g.height));
  ASSERT_EQ(DibBitCount(*p.TextDib), 24);
  int letters = 0;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      const uint8_t* m = PixelAt(*p.MaskDib, x, y);
      const uint8_t* t = PixelAt(*p.TextDib, x, y);
      const bool inLetter = m[0] == 0;
      letters += inLetter;
      // With no shadow the mask is purely two-valued.
      ASSERT_TRUE(m[0] == 0 || m[0] == 255);
      if (inLetter)
        ASSERT_TRUE(t[0] == 255 && t[1] == 0 && t[2] == 0) << x << "," << y;
      else
        ASSERT_TRUE(t[0] == 255 && t[1] == 255 && t[2] == 255) << x << "," << y;
    }
  // The letters must cover at least a twentieth of the layer.
  EXPECT_GT(letters, g.width * g.height / 20);
  // Drawn at (0, 0): the ink starts near the top-left corner.
  const QRect box = LetterBox(*p.MaskDib);
  EXPECT_LT(box.left(), 10);
  EXPECT_LT(box.top(), g.height / 5);
}

TEST_F(TextLayerRender, EmptyMemoGivesASpaceWithoutLetters) {
  TSettings s;
  s.text.lines.clear();
  s.shadow.on = true;  // a space casts no shadow either
  // The layer is sized from a single space, and both pictures stay all white even with the shadow
  // on.
  const TPictures p = Render(s);
  TTextEngine space(QStringLiteral(" "), TTextSettings{});
  ASSERT_TRUE(p.MaskDib);
  const QSize block = space.Measure();
  // The same aspect rule as LayerSize, with the 450-pixel side.
  EXPECT_EQ(QSize(DibWidth(*p.MaskDib), DibHeight(*p.MaskDib)),
            block.height() < block.width() ? QSize(450, 450 * block.height() / block.width())
                                           : QSize(450 * block.width() / block.height(), 450));
  EXPECT_TRUE(
      SamePixels(*p.MaskDib, *SolidDib24(DibWidth(*p.MaskDib), DibHeight(*p.MaskDib), 255, 255, 255)));
  EXPECT_TRUE(
      SamePixels(*p.TextDib, *SolidDib24(DibWidth(*p.TextDib), DibHeight(*p.TextDib), 255, 255, 255)));
}

TEST_F(TextLayerRender, StraightShadowSitsBesideTheLetters) {
  TSettings s;
  s.shadow.on = true;
  s.shadow.right = -10;
  s.shadow.bottom = 10;
  s.shadow.colour = MakeColor(10, 20, 30);
  const TPictures p = Render(s);
  const QRect letters = LetterBox(*p.MaskDib);
  // 216 is ShadowShade's value for density 15, marking shadow pixels in the mask.
  const QRect shadow = BlueBox(*p.MaskDib, [](uint8_t b) { return b == 216; });
  ASSERT_FALSE(letters.isNull());
  ASSERT_FALSE(shadow.isNull());
  EXPECT_GE(letters.left(), 10);
  // The shadow's left and bottom edges sit exactly 10 pixels from the letters', as the offsets
  // ask.
  EXPECT_EQ(shadow.left(), letters.left() - 10);
  EXPECT_EQ(shadow.bottom(), letters.bottom() + 10);
  // Nothing but letters, shadow and empty space in the mask; the shadow carries its colour.
  for (int y = 0; y < DibHeight(*p.MaskDib); ++y)
    for (int x = 0; x < DibWidth(*p.MaskDib); ++x) {
      const uint8_t m = PixelAt(*p.MaskDib, x, y)[0];
      ASSERT_TRUE(m == 0 || m == 216 || m == 255);
      if (m == 216) {
        const uint8_t* t = PixelAt(*p.TextDib, x, y);
        // Shadow colour (10, 20, 30) is stored as bytes 30, 20, 10.
        ASSERT_TRUE(t[0] == 30 && t[1] == 20 && t[2] == 10);
      }
    }

  // Density 100 gives shade 0, the same as the letters, so no in-between mask value may remain.
  s.shadow.density = 100;
  const TPictures opaque = Render(s);
  EXPECT_EQ(BlueBox(*opaque.MaskDib, [](uint8_t b) { return b != 0 && b != 255; }), QRect());
}

TEST_F(TextLayerRender, TextureTilesTheLetters) {
  TDib t;
  newdib(t, 7, 5, 24, nullptr, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) PixelAt(t, x, y)[0] = uint8_t(1 + x + 7 * y), PixelAt(t, x, y)[1] = 99;
  texture.reset(t);
  TSettings s;
  s.letters.kind = TSurfaceKind::Texture;
  const TPictures p = Render(s);
  int checked = 0;
  for (int y = 0; y < DibHeight(*p.MaskDib); ++y)
    for (int x = 0; x < DibWidth(*p.MaskDib); ++x)
      if (PixelAt(*p.MaskDib, x, y)[0] == 0) {
        // The texture tiles from the layer's top-left with period 7 by 5, whatever the letter
        // shape.
        ASSERT_EQ(PixelAt(*p.TextDib, x, y)[0], 1 + (x % 7) + 7 * (y % 5)) << x << "," << y;
        ASSERT_EQ(PixelAt(*p.TextDib, x, y)[1], 99);
        ++checked;
      }
  EXPECT_GT(checked, 1000);
}

// The shadow is on so the mask holds shade values too. The bevel must change the coloured layer
// only, never the coverage.
TEST_F(TextLayerRender, CoverageDoesNotDependOnThe3DBorder) {
  TSettings s;
  s.shadow.on = true;
  const TPictures plain = Render(s);
  s.bevel.on = true;
  const TPictures bevelled = Render(s);
  EXPECT_TRUE(SamePixels(*plain.MaskDib, *bevelled.MaskDib));
}

TEST_F(TextLayerRender, AlignmentMovesTheShortLine) {
  TSettings s;
  s.text = Text({"WWWWWWWW", "i"});
  QRect second[3];
  int w = 0, h = 0;
  for (int align = 0; align < 3; ++align) {
    s.text.align = TAlign(align);
    const TPictures p = Render(s);
    w = DibWidth(*p.MaskDib), h = DibHeight(*p.MaskDib);
    // Rows from h / 2 + 2 hold only the short line. A 4-row gap around the middle keeps each
    // line's box clean.
    second[align] = LetterBox(*p.MaskDib, h / 2 + 2, h);
    ASSERT_FALSE(second[align].isNull());
    // The long line fills the width whatever the alignment.
    EXPECT_LT(LetterBox(*p.MaskDib, 0, h / 2 - 2).left(), w / 20);
  }
  // The checks for left, centred and right: right edge in the first eighth, centre within w / 20
  // of the middle, left edge past seven eighths.
  EXPECT_LT(second[0].right(), w / 8);
  EXPECT_NEAR(second[1].center().x(), w / 2, w / 20);
  EXPECT_GT(second[2].left(), w * 7 / 8);
}

namespace {

// The layer as the raster operations build it, picture by picture: the bare
// shape S and the letters X, the 3D border on X, the coverage C and the
// coloured layer L with the shadow painted in, softened and slanted, the
// contour on each of the four, then (255 - C) AND S XOR S and (L AND S) XOR X.
// The masks are drawn straight in one byte a pixel, so the comparison also
// shows that the layer's 32-bit canvas draws the same shapes.
void ReferenceLayer(const TSettings& s, const TDib& fontTexture, TDibOwner& layerOut,
                    TDibOwner& coverageOut) {
  TTextEngine engine(LayerText(s.text.lines), s.text);
  const TTextLayerGeometry g = TextLayerGeometry(s, engine);
  auto mask = [&](int x, int y) {
    QImage m = White(g.width, g.height);
    engine.Draw(m, x, y, g.align);
    return m;
  };
  auto paint = [&](const QImage& m, const TDib& d, TRgb c) {
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (m.constScanLine(y)[x] < 128)
          PixelAt(d, x, y)[0] = c.blue, PixelAt(d, x, y)[1] = c.green, PixelAt(d, x, y)[2] = c.red;
  };
  // The letters go at the shadow margins (ox, oy). The shadow mask below is drawn at (sx, sy).
  const QImage letters = mask(g.ox, g.oy);
  // shape is white with black letters; x starts black and gets the letters' surface.
  TDibOwner shape = SolidDib24(g.width, g.height, 255, 255, 255), x = SolidDib24(g.width, g.height, 0, 0, 0);
  paint(letters, *shape, TRgb{0, 0, 0});
  // Textured letters are painted white and then ANDed with the tiles. The letters take the texture
  // while the rest of x stays 0.
  if (s.letters.textured()) {
    paint(letters, *x, TRgb{255, 255, 255});
    AndSurfaceTiles(*x, *SurfaceTexture24(fontTexture));
  } else {
    paint(letters, *x, SplitColor(s.letters.colour));
  }
  if (s.bevel.on) BevelPasses(*x, *shape, TDib{}, BevelPassParams(s));
  TDibOwner c = SolidDib24(g.width, g.height, 255, 255, 255),
            l = SolidDib24(g.width, g.height, 255, 255, 255);
  if (s.shadow.on) {
    const QImage shadow = mask(g.sx, g.sy);
    // The coverage gets the density shade and the layer gets the shadow colour. Both are then
    // softened alike.
    paint(shadow, *c, SplitColor(MakeColor(0, 0, ShadowShade(s.shadow.density))));
    paint(shadow, *l, SplitColor(s.shadow.colour));
    SoftenShadow(*c, s.shadow);
    SoftenShadow(*l, s.shadow);
  }
  // The same contour deforms all four pictures, so letters, shadow and coverage stay aligned.
  for (const TDibOwner* d : {&shape, &x, &c, &l}) Disorb(**d, s.contour);
  for (int y = 0; y < g.height; ++y)
    for (int i = 0; i < 3 * g.width; ++i) {
      const uint8_t sb = DibLine(*shape, y)[i];
      // Where shape is 0 (letter) the coverage becomes 0. Where shape is 255 it keeps its value:
      // for c = 216, (39 & 255) ^ 255 = 216.
      DibLine(*c, y)[i] = uint8_t((~DibLine(*c, y)[i] & sb) ^ sb);
      // Outside the letters shape is 255 and x is 0, so the layer keeps its shadow or white.
      // Inside, the result is x's letter byte.
      DibLine(*l, y)[i] = uint8_t((DibLine(*l, y)[i] & sb) ^ DibLine(*x, y)[i]);
    }
  layerOut = std::move(l);
  coverageOut = std::move(c);
}

}  // namespace

TEST_F(TextLayerRender, SameBytesAsThePictureByPictureOperations) {
  TDib t;
  newdib(t, 13, 9, 24, nullptr, 0);
  // A byte pattern i * 71 + 5 (mod 256) gives a texture with no two adjacent bytes equal.
  for (uint32_t i = 0; i < t.Info->biSizeImage; ++i) t.Bits[i] = uint8_t(i * 71 + 5);
  texture.reset(t);

  struct TCase {
    const char* name;
    bool shadow;
    int softness, right, bottom;
    TShadowDirection direction;
    TContourMode contour;
    bool bevel, textured;
    int width;
  };
  // The cases vary shadow direction, offsets, softness, contour, bevel and texture. The last uses
  // a softness of 400, beyond the 200-pixel layer.
  const TCase cases[] = {
      {"plain", false, 0, 0, 0, TShadowDirection::Straight, TContourMode::None, false, false, 300},
      {"every effect", true, 15, 8, 6, TShadowDirection::Straight, TContourMode::Sine, true, true, 300},
      {"left slant, random wobble", true, 4, 0, 0, TShadowDirection::Left, TContourMode::Random, false, true,
       260},
      {"right slant, hard edge", true, 0, 0, 0, TShadowDirection::Right, TContourMode::Sine, true, false,
       240},
      {"offsets up and left, odd softness", true, 7, -9, -5, TShadowDirection::Straight, TContourMode::Random,
       true, false, 333},
      {"softness beyond the layer", true, 400, 3, 3, TShadowDirection::Straight, TContourMode::None, false,
       false, 200},
  };
  for (const TCase& c : cases) {
    TSettings s;
    s.width = c.width;
    // A 9:4 picture by integer division, for example 333 * 4 / 9 = 148.
    s.height = c.width * 4 / 9;
    s.text = Text({"Quobrell", "Zig"}, TAlign::Centred);
    s.letters.colour = MakeColor(200, 40, 90);
    if (c.textured) s.letters.kind = TSurfaceKind::Texture;
    s.shadow =
        TShadowSettings{c.shadow, MakeColor(12, 140, 77), 60, c.softness, c.direction, c.right, c.bottom};
    s.contour = TContourSettings{c.contour, 40, 3};
    s.bevel.on = c.bevel;
    s.bevel.threeRays = true;

    TDibOwner layer, coverage;
    ReferenceLayer(s, texture.get(), layer, coverage);
    // One reference is compared against renders on one and three threads.
    for (int threads : {1, 3}) {
      TScopedThreads split(threads);
      const TPictures p = Render(s);
      ASSERT_TRUE(p.TextDib && p.MaskDib) << c.name;
      EXPECT_TRUE(SamePixels(*p.TextDib, *layer)) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(SamePixels(*p.MaskDib, *coverage)) << c.name << ", " << threads << " threads";
    }
  }
}
